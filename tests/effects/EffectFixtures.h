// Small fixtures the effect tests share: envelopes built from (time, value) keys, and paths for
// worms and extrusions given as plain functions of time.
#pragma once

#include "effects/ShapeFunctor.h"
#include "effects/WormShape.h"
#include "scene/Envelope.h"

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
