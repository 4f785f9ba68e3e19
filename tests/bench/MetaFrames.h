// The metaball frames the cube grid's benchmark (and its equivalence test) replay: for each frame
// the decay applied to the field before it and the balls added after, in grid coordinates of a
// 16-unit grid. For now a synthetic blob of 32 balls drifting through the grid, until the demo's
// own frames take its place behind the same function.
#pragma once

#include "core/Rng.h"
#include "core/Vec3.h"

#include <cmath>
#include <vector>

struct MetaBall {
    Vec3 centre;
    float strength = 1;
    float radius = 1;
};

struct MetaFrame {
    float decay = 0;
    std::vector<MetaBall> balls;
};

// 200 frames at 60 a second: the blob's middle sweeps about ±3.5 units on a slow loop while each
// ball circles it on an orbit of its own (radius 0.8 to 2.4), pulsing between radius 2.5 and
// 3.5, strength 1 to 2.5; decay 0.5 from the second frame on.
inline std::vector<MetaFrame> metaFrames()
{
    const int frameCount = 200, ballCount = 32;
    struct Orbit {
        float radius, speed, phase, tilt, strength, pulse;
    };
    std::vector<Orbit> orbits;
    Rng rng(20240611u);
    for (int b = 0; b < ballCount; ++b) {
        Orbit o;
        o.radius = 1.6f + 0.8f * rng.next();
        o.speed = 1.5f + rng.next();
        o.phase = 3.14159265f * rng.next();
        o.tilt = 1.5f * rng.next();
        o.strength = 1.75f + 0.75f * rng.next();
        o.pulse = 3.14159265f * rng.next();
        orbits.push_back(o);
    }
    std::vector<MetaFrame> frames(frameCount);
    for (int f = 0; f < frameCount; ++f) {
        const float t = float(f) / 60.0f;
        const Vec3 middle(3.5f * std::sin(0.9f * t), 1.5f * std::sin(1.3f * t + 0.5f),
                          3.5f * std::cos(0.7f * t));
        MetaFrame& frame = frames[size_t(f)];
        frame.decay = f == 0 ? 0.0f : 0.5f;
        for (const Orbit& o : orbits) {
            const float a = o.phase + o.speed * t;
            const Vec3 around(o.radius * std::cos(a), o.radius * std::sin(a) * std::sin(o.tilt),
                              o.radius * std::sin(a) * std::cos(o.tilt));
            frame.balls.push_back({middle + around, o.strength,
                                   3.0f + 0.5f * std::sin(2.0f * t + o.pulse)});
        }
    }
    return frames;
}
