// The robots' ribbon tentacles: one strand of a flagellum per emitter, its head following the
// emitter every frame, steered the way the emitter travelled (or along its own y axis when it
// stood still) with a wobble. The robot part and the tech part each keep one.
#pragma once

#include "effects/Flagellum.h"
#include "scene/Node.h"

#include <vector>

class RobotTentacles {
public:
    // A strand of `points` for every emitter and the mesh they are drawn from (GL context).
    // False when there is no emitter or the mesh cannot be made.
    bool create(const std::vector<Ref<Node>>& emitters, int32_t points, float segmentLength,
                float halfWidth);
    // Every strand laid out straight from its emitter along the emitter's y axis, and its
    // previous head there: the emitters' world matrices must be current.
    void reset();
    // Every head moved to its emitter at time; the previous heads follow.
    void step(float time, float wobble);
    // The ribbons into the mesh (one map), or into a scratch buffer when a catch-up replays the
    // frames a run drew: the ribbons carry their frames from one write to the next.
    void upload() { flagellum->update(); }
    void replayWrite() { flagellum->writeRibbons(scratch.data()); }

    Ref<Flagellum> flagellum;
    std::vector<Ref<Node>> emitters;
    std::vector<Vec3> previousHeads;
    float segmentLength = 0.5f;
    float halfWidth = 0.1f;

private:
    std::vector<float> scratch;
};
