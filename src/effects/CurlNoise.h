// Curl-noise velocity fields: CurlNoise3D is the interface (a vector potential and its curl),
// SimpleCurl3D a gradient-noise potential on 128-entry tables seeded from the shared hash. The
// curl of any potential is divergence-free, which is why particles advected by it never bunch.
// The tables depend only on the hash and the spin: the same field every run.
#pragma once

#include "core/Object.h"
#include "effects/EffectMath.h"

#include <cstdint>

class CurlNoise3D : public Object {
public:
    explicit CurlNoise3D(float step) : step(step) {}

    virtual bool isAnalytic() const = 0;
    virtual Vec3 potential(float x, float y, float z) const = 0;
    virtual void advance(float dt) = 0;

    // Central differences of the potential with the finite-difference step `step`.
    Vec3 curl(const Vec3& p) const;

    float time = 0;
    float step;
};

class SimpleCurl3D : public CurlNoise3D {
public:
    static constexpr int tableSize = 128;
    // Float rounding in the differences grows as 1/step and truncation as step²; on unit-sized
    // noise cells 3e-3 keeps both near 1e-5 (1e-3 already lets rounding dominate).
    static constexpr float defaultStep = 3e-3f;

    explicit SimpleCurl3D(float spin = 0.2f, float step = defaultStep);

    bool isAnalytic() const override { return false; }
    Vec3 potential(float x, float y, float z) const override;
    // Only advances `time`: the potential has no time term, so the flow tables (spinCopy, axes,
    // speeds) are built for a flow noise but nothing rotates them yet.
    void advance(float dt) override { time += dt; }

    // Gradient noise N on the tables: trilinear blend of the eight corner dot products with the
    // quintic fade. Zero at every lattice point.
    float noise(float x, float y, float z) const;

    Vec3 gradients[tableSize];
    int32_t permutation[tableSize];
    Vec3 spinCopy[tableSize];
    Vec3 axes[tableSize];
    float speeds[tableSize];
};

// The "curl_vel_3d" content: the curl at the grid points −1 + k/16 (k = 0 … 31) on all three
// axes, x fastest, each normalised; out holds 32³ × 3 floats. A zero curl (not met on this grid
// in practice) stores +y rather than a NaN.
void sampleCurlVelocities(const CurlNoise3D& field, float* out);
