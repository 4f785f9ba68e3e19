// Vector and easing helpers shared by the procedural effects (functors, path frames, seeders,
// curl noise): the engine's Vec3 (core/Vec3.h) and smoothstep. Plain floats, header-only.
#pragma once

#include "core/Vec3.h"

// d²(3 − 2d) with d = (c − a)/(b − a) clamped to [0, 1]. An empty interval (a = b) would divide
// by zero; it acts as a hard step at a instead.
inline float smoothstep(float a, float b, float c)
{
    if (b == a)
        return c < a ? 0.0f : 1.0f;
    float d = (c - a) / (b - a);
    d = d < 0 ? 0 : (d > 1 ? 1 : d);
    return d * d * (3 - 2 * d);
}
