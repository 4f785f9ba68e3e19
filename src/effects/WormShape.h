// What a worm is made of before any mesh: its path (WormFunctor, EnvelopeWormFunctor) and its
// superformula cross-section. The worm's tube and the worm-path particle seeder both read the
// same profile, so the particles leave the worm's actual skin. Functors are owned through a
// plain pointer by exactly one user, like the shape functors.
#pragma once

#include "core/Object.h"
#include "effects/EffectMath.h"

#include <vector>

class Envelope;

class WormFunctor {
public:
    virtual ~WormFunctor() = default;
    virtual Vec3 position(float t) = 0;
};

class EnvelopeWormFunctor : public WormFunctor {
public:
    EnvelopeWormFunctor(Envelope* x, Envelope* y, Envelope* z);
    ~EnvelopeWormFunctor() override;
    Vec3 position(float t) override;

    Ref<Envelope> x, y, z;
};

// A closed 2D profile point: position and outward normal (x, y, nx, ny).
struct ProfilePoint {
    float x = 0, y = 0, nx = 0, ny = 0;
};

struct Superformula {
    float a = 1, b = 1, m = 1, n1 = 1, n2 = 1, n3 = 1;
    float scale = 1; // callers clamp to at least 0.0001

    // 1 / (|cos(m·φ/4)/a|^n2 + |sin(m·φ/4)/b|^n3)^(1/n1). A radius that is not finite (a zero
    // a or b, or terms that underflow to a zero sum) collapses to 0 instead of reaching NaN.
    float radius(float phi) const;
    // scale·(r·cos φ, r·sin φ); (0, 0) where the radius is 0.
    void point(float phi, float& x, float& y) const;
    // sides points at φᵢ = i·2π/(sides − 1): the last repeats the first so the texture seam has
    // its own column. Normals are the neighbour chord crossed with z (outward for the
    // anticlockwise profile); where the chord vanishes, the radial direction.
    std::vector<ProfilePoint> profile(int sides) const;
};
