// Time-parameterised paths (a point, three angles and a scale at time t) and PathFrame, the one
// rotation-minimising frame that the extruder, the worm, the flagellum and the particle seeders
// all walk their paths with. Functors have no Object base: exactly one user owns each through a
// plain pointer and deletes it. The envelopes are held by counting handles.
#pragma once

#include "core/Object.h"
#include "effects/EffectMath.h"

class Envelope;

class ShapeFunctor {
public:
    virtual ~ShapeFunctor() = default;
    // angles = (−heading, −pitch, −bank): the sweeps of this demo only use evaluate.
    virtual void evaluateOriented(float t, Vec3& position, Vec3& angles, float& scale) = 0;
    virtual void evaluate(float t, Vec3& position, float& scale) = 0;
};

// envelopes: x, y, z, heading, pitch, bank, size, in that order; all seven must be set.
class EnvelopeShapeFunctor : public ShapeFunctor {
public:
    EnvelopeShapeFunctor(Envelope* const envelopes[7], float sizeFactor);
    ~EnvelopeShapeFunctor() override;

    void evaluateOriented(float t, Vec3& position, Vec3& angles, float& scale) override;
    void evaluate(float t, Vec3& position, float& scale) override;

    Ref<Envelope> x, y, z, heading, pitch, bank, size;
    float sizeFactor;
};

// The clock's third wave of tube paths: each axis wobbles by sin(t + e(t))·wobble around its
// envelope, in the space of the clock's parent. The wave's model nodes carry the parent's
// matrices, so the tubes and their particles move with it exactly once; the functor never reads
// or updates the parent (placing the points in its world space as well would move them twice,
// and sampling a path would leave the scene's node at the last sampled time).
class ClockShape2Functor : public ShapeFunctor {
public:
    ClockShape2Functor(Envelope* const envelopes[7], float sizeFactor);
    ~ClockShape2Functor() override;

    void evaluateOriented(float t, Vec3& position, Vec3& angles, float& scale) override;
    void evaluate(float t, Vec3& position, float& scale) override;

    Ref<Envelope> x, y, z, heading, pitch, bank, size;
    float sizeFactor;
    float wobble; // 4 × sizeFactor
};

// Rotation-minimising frame over consecutive path points. start() derives the reference R from
// the first two points (R = normalise(T × (3·p0 − p1)) with T = p1 − p0) and frames p0 with the
// forward tangent; every advance(p) frames p with T = normalise(p − previous point): V = R × T,
// U = T × V, and R becomes U, so each frame is the last one re-orthogonalised and never twists.
// Traps mended here: T × (3·p0 − p1) reduces to 2·(p1 × p0), which vanishes for a path that
// starts at the origin or runs straight through it, and a pausing path has no tangent. A lost
// reference is replaced by a perpendicular of T, a lost tangent keeps the previous one.
class PathFrame {
public:
    void start(const Vec3& p0, const Vec3& p1);
    // The same with a reference carried over from an earlier frame (the flagellum's strands).
    void startWithReference(const Vec3& p0, const Vec3& p1, const Vec3& reference);
    void advance(const Vec3& p);

    Vec3 point;                 // the sample just framed
    Vec3 tangent{0, 0, 1};      // T
    Vec3 u{0, 1, 0};            // U: the profile's y direction
    Vec3 v{1, 0, 0};            // V: the profile's x direction
    Vec3 reference{0, 1, 0};    // R for the next sample (equals u after every step)

private:
    void orient();
};
