// LightwaveSceneLoader, node transforms and cameras: an item's channels at time 0 become the
// node's transform, its animated channel groups become controllers. Kept apart from lights and
// meshes so that it needs only the scene graph (the fuzz targets link it without the render
// layer). Controllers never get a null envelope: a channel the file did not write stands in as
// its rest value.
#include "scene/lwsc/LightwaveSceneLoader.h"

#include "scene/Camera.h"
#include "scene/Controller.h"
#include "scene/Node.h"

#include <cmath>

namespace {

constexpr float threshold = 0.00001f;
constexpr int scaleChannel = 6;

float valueAtZero(const Ref<Envelope>& envelope)
{
    return envelope ? envelope->evaluate(0.0f) : 0.0f;
}

// The rest value of a channel the file left out: 0 for position and rotation, 1 for scale,
// which is what the static transform assumes for it too.
Ref<Envelope> channelOrRest(const SceneItem& item, int channel)
{
    if (item.channels[channel])
        return item.channels[channel];
    Ref<Envelope> rest = new Envelope();
    if (channel >= scaleChannel) {
        EnvelopeKey* key = new EnvelopeKey();
        key->value = 1.0f;
        rest->addKey(key);
    }
    return rest;
}

void attach(Node* node, Controller* controller)
{
    Ref<Controller> keep = controller;
    for (const Ref<Controller>& present : node->controllers)
        if (present == controller)
            return;
    node->addController(controller);
}

bool anyAbove(const float* values, float rest)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(values[i] - rest) > threshold)
            return true;
    return false;
}

} // namespace

void LightwaveSceneLoader::applyItem(Node* node, const SceneItem& item, bool animate) const
{
    Transform& transform = node->transform;
    uint32_t flags = 0;
    for (int i = 0; i < 3; ++i) {
        transform.pivot[i] = item.pivot[i];
        transform.position[i] = valueAtZero(item.channels[i]);
        transform.rotation[i] = -valueAtZero(item.channels[3 + i]);
        const Ref<Envelope>& scale = item.channels[scaleChannel + i];
        transform.scale[i] = scale ? scale->evaluate(0.0f) : 1.0f;
    }
    if (anyAbove(transform.pivot, 0))
        flags |= UsePivot;
    if (anyAbove(transform.position, 0))
        flags |= UsePosition;
    if (anyAbove(transform.rotation, 0))
        flags |= UseRotation;
    if (anyAbove(transform.scale, 1))
        flags |= UseScale;

    if (animate) {
        Ref<Envelope> e[ChannelSlots];
        for (int i = 0; i < ChannelSlots; ++i)
            e[i] = channelOrRest(item, i);
        if (item.animated[0]) {
            if (item.animated[1]) {
                flags |= Animated | UsePosition | UseRotation;
                attach(node, new PositionRotationController(e[0].get(), e[1].get(), e[2].get(),
                                                            e[3].get(), e[4].get(), e[5].get()));
            } else {
                flags |= Animated | UsePosition;
                attach(node, new PositionController(e[0].get(), e[1].get(), e[2].get()));
            }
        } else if (item.animated[1]) {
            flags |= Animated | UseRotation;
            attach(node, new RotationController(e[3].get(), e[4].get(), e[5].get()));
        }
        if (item.animated[2]) {
            flags |= Animated | UseScale;
            attach(node, new ScaleController(e[6].get(), e[7].get(), e[8].get()));
        }
    }
    transform.flags = flags;
}

bool LightwaveSceneLoader::createCameras(Node* anchor, std::vector<Ref<Camera>>& cameraList,
                                         float fieldOfView, float nearPlane, float farPlane) const
{
    if (items.empty() || !anchor)
        return false;
    for (const SceneItem& item : items) {
        if (item.itemKind != ItemCamera)
            continue;
        Ref<Camera> camera = new Camera(fieldOfView, nearPlane, farPlane);
        camera->transform.flags = Animated | UsePosition | UseRotation;
        Ref<Envelope> e[6];
        for (int i = 0; i < 6; ++i)
            e[i] = channelOrRest(item, i);
        camera->addController(new CameraController(e[0].get(), e[1].get(), e[2].get(), e[3].get(),
                                                   e[4].get(), e[5].get()));
        cameraList.push_back(camera);
        addSibling(anchor, camera.get(), true);
    }
    return true;
}
