// RobotTentacles: the strands' layout, their heads' steering and the ribbons' writes.
#include "parts/RobotTentacles.h"

namespace {

Vec3 worldPosition(const Node& node)
{
    const float* p = node.transform.worldPosition;
    return {p[0], p[1], p[2]};
}

} // namespace

// The flagellum is replaced before the checks, so a failure leaves a new, unusable flagellum while
// emitters and the rest stay as before. There is one strand per emitter.
bool RobotTentacles::create(const std::vector<Ref<Node>>& list, int32_t points, float length,
                            float width)
{
    flagellum = new Flagellum();
    if (list.empty() || !flagellum->create(int32_t(list.size()), points) || !flagellum->createMesh())
        return false;
    emitters = list;
    segmentLength = length;
    halfWidth = width;
    // The heads stay at zero until reset places them at the emitters.
    previousHeads.assign(emitters.size(), Vec3());
    // Sized to hold every vertex's floats, so replayWrite can take the whole ribbon write.
    scratch.assign(size_t(flagellum->vertexCount()) * Flagellum::floatsPerVertex, 0.0f);
    return true;
}

void RobotTentacles::reset()
{
    for (size_t i = 0; i < emitters.size(); ++i) {
        const Vec3 head = worldPosition(*emitters[i]);
        // Along the emitter's own y axis: the direction a still emitter steers by.
        const Vec3 along = strandDirection(head, head, emitters[i]->transform.worldMatrix, 0.0f, 0.0f);
        flagellum->initStrand(int32_t(i), along, head, segmentLength, halfWidth);
        previousHeads[i] = head;
    }
}

void RobotTentacles::step(float time, float wobble)
{
    for (size_t i = 0; i < emitters.size(); ++i) {
        const Vec3 head = worldPosition(*emitters[i]);
        flagellum->setHead(int32_t(i), head,
                           strandDirection(head, previousHeads[i],
                                           emitters[i]->transform.worldMatrix, time, wobble));
        // The previous head is stored only after setHead, so the next step steers by this frame's
        // travel.
        previousHeads[i] = head;
    }
}
