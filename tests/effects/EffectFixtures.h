// Small fixtures the effect tests share: envelopes built from (time, value) keys, paths for
// worms and extrusions given as plain functions of time, and the clock scene's tube profile.
#pragma once

#include "effects/ShapeExtrude.h"
#include "effects/ShapeFunctor.h"
#include "effects/WormShape.h"
#include "scene/Envelope.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

// Linear keys; one key makes a constant.
inline Ref<Envelope> keyedEnvelope(std::initializer_list<std::pair<float, float>> keys)
{
    Ref<Envelope> envelope(new Envelope);
    for (const auto& k : keys) {
        EnvelopeKey* key = new EnvelopeKey;
        key->time = k.first;
        key->value = k.second;
        key->shape = Envelope::ShapeLinear;
        envelope->addKey(key);
    }
    return envelope;
}

class FunctionWormPath : public WormFunctor {
public:
    explicit FunctionWormPath(std::function<Vec3(float)> path) : path(std::move(path)) {}
    Vec3 position(float t) override { return path(t); }
    std::function<Vec3(float)> path;
};

// A path at a constant profile scale; the angles stay zero (the sweeps only use evaluate).
class FunctionShapePath : public ShapeFunctor {
public:
    FunctionShapePath(std::function<Vec3(float)> path, float scale)
        : path(std::move(path)), scale(scale)
    {
    }
    void evaluateOriented(float t, Vec3& position, Vec3& angles, float& s) override
    {
        evaluate(t, position, s);
        angles = {};
    }
    void evaluate(float t, Vec3& position, float& s) override
    {
        position = path(t);
        s = scale;
    }
    std::function<Vec3(float)> path;
    float scale;
};

// A new profile of the clock scene's tubes: 9 points for k = 8 … 0 at the angle a = k·2π/9,
// point (cos a + sin a, cos a − sin a), outward normal the same vector normalised.
inline void addClockProfile(ShapeExtrude& extrusion)
{
    extrusion.newProfile();
    for (int k = 8; k >= 0; --k) {
        const float a = float(k) * 6.2831855f / 9;
        const float x = std::cos(a) + std::sin(a), y = std::cos(a) - std::sin(a);
        const float length = std::sqrt(x * x + y * y);
        extrusion.addPoint(x, y, x / length, y / length);
    }
}
