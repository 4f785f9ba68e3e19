// Controllers: envelopes evaluated into node fields.
#include "scene/Controller.h"

#include "scene/Light.h"

#include <algorithm>

namespace {
// Writes sign times each of three consecutive envelopes into out. Every one of the three envelopes
// must be set.
void evaluate3(const Ref<Envelope>* envelopes, float time, float out[3], float sign = 1.0f)
{
    for (int i = 0; i < 3; ++i)
        out[i] = sign * envelopes[i]->evaluate(time);
}
} // namespace

PositionController::PositionController(Envelope* x, Envelope* y, Envelope* z)
    : envelopes{x, y, z} {}

void PositionController::update(Node* node, float time)
{
    evaluate3(envelopes, time, node->transform.position);
}

RotationController::RotationController(Envelope* heading, Envelope* pitch, Envelope* bank)
    : envelopes{heading, pitch, bank} {}

void RotationController::update(Node* node, float time)
{
    evaluate3(envelopes, time, node->transform.rotation, -1.0f);
}

ScaleController::ScaleController(Envelope* x, Envelope* y, Envelope* z) : envelopes{x, y, z} {}

void ScaleController::update(Node* node, float time)
{
    evaluate3(envelopes, time, node->transform.scale);
}

PositionRotationController::PositionRotationController(Envelope* x, Envelope* y, Envelope* z,
                                                       Envelope* heading, Envelope* pitch,
                                                       Envelope* bank)
    : envelopes{x, y, z, heading, pitch, bank} {}

void PositionRotationController::update(Node* node, float time)
{
    evaluate3(envelopes, time, node->transform.position);
    // Envelopes 3 to 5 hold heading, pitch and bank, and they are negated like
    // RotationController's.
    evaluate3(envelopes + 3, time, node->transform.rotation, -1.0f);
}

CameraController::CameraController(Envelope* x, Envelope* y, Envelope* z, Envelope* heading,
                                   Envelope* pitch, Envelope* bank)
    : envelopes{x, y, z, heading, pitch, bank} {}

void CameraController::update(Node* node, float time)
{
    evaluate3(envelopes, time, node->transform.position);
    // Unlike the other controllers, the rotation is not negated here. Only the heading is turned:
    // pi minus its value.
    evaluate3(envelopes + 3, time, node->transform.rotation);
    // A heading of 0 becomes pi, a half turn, while pitch and bank stay as evaluated.
    node->transform.rotation[0] = 3.1415927f - node->transform.rotation[0];
}

LightIntensityController::LightIntensityController(Envelope* intensity) : envelope(intensity) {}

void LightIntensityController::update(Node* node, float time)
{
    // A node that is not a light is left unchanged.
    if (node->isLight())
        static_cast<Light*>(node)->intensity = envelope->evaluate(time);
}

ObjectDissolveController::ObjectDissolveController(Envelope* dissolve) : envelope(dissolve) {}

void ObjectDissolveController::update(Node* node, float time)
{
    // A dissolve of exactly 0.5 still shows the node, and so does NaN, since the comparison fails.
    node->enabled = !(envelope->evaluate(time) > 0.5f);
}

void StartStopController::update(Node* node, float time)
{
    // Both ends are inclusive; a start later than the end hides the node at every time.
    node->enabled = start <= time && time <= end;
}

void ClockParentTransform::update(Node* node, float)
{
    // Without a source, the node keeps its own transform.
    if (!source)
        return;
    // The assignment replaces every flag bit, not just the two cache bits.
    node->transform.flags = LocalCached | WorldCached;
    std::copy(source->transform.localMatrix, source->transform.localMatrix + 16,
              node->transform.localMatrix);
    std::copy(source->transform.worldMatrix, source->transform.worldMatrix + 16,
              node->transform.worldMatrix);
    std::copy(source->transform.worldPosition, source->transform.worldPosition + 3,
              node->transform.worldPosition);
}
