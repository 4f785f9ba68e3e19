// The worm's path functor and its superformula cross-section.
#include "effects/WormShape.h"
#include "scene/Envelope.h"

#include <cmath>

// The three envelopes are held by counting handles and must all be set, since position
// dereferences each one.
EnvelopeWormFunctor::EnvelopeWormFunctor(Envelope* x, Envelope* y, Envelope* z) : x(x), y(y), z(z)
{
}

EnvelopeWormFunctor::~EnvelopeWormFunctor() = default;

Vec3 EnvelopeWormFunctor::position(float t)
{
    return {x->evaluate(t), y->evaluate(t), z->evaluate(t)};
}

// Worked example with a = b = 1, m = 4 and n1 = n2 = n3 = 1. At φ = 0 the sum is 1, so r = 1. At φ
// = π/4 the sum is about 1.414, so r ≈ 0.707: a diamond.
float Superformula::radius(float phi) const
{
    const float angle = m * phi / 4;
    const float sum = std::pow(std::fabs(std::cos(angle) / a), n2) +
                      std::pow(std::fabs(std::sin(angle) / b), n3);
    // A zero sum gives an infinite r, and a zero a or b can give NaN. The check below maps both to
    // 0.
    const float r = 1.0f / std::pow(sum, 1.0f / n1);
    return std::isfinite(r) ? r : 0.0f;
}

void Superformula::point(float phi, float& x, float& y) const
{
    const float r = radius(phi);
    // A zero radius puts the point on the axis instead of scaling the trigonometric terms.
    if (r == 0) {
        x = y = 0;
        return;
    }
    x = scale * r * std::cos(phi);
    y = scale * r * std::sin(phi);
}

std::vector<ProfilePoint> Superformula::profile(int sides) const
{
    // sides ≤ 0 gives an empty profile, and 1 gives a single zero point without normal.
    std::vector<ProfilePoint> points(sides > 0 ? size_t(sides) : 0);
    if (sides < 2)
        return points;
    const int p = sides;
    // The angle step is 2π/(p − 1). For example, p = 8 gives seven distinct points plus the repeat
    // at 2π.
    for (int i = 0; i < p; ++i)
        point(i * 6.2831855f / (p - 1), points[i].x, points[i].y);
    // Distinct points are 0 … p − 2; the last is the first again, so neighbours wrap over p − 1.
    const int ring = p - 1;
    // With p = 8, ring is 7. Point 0 takes its neighbours from points 6 and 1, and point 7 maps
    // back to k = 0, so the seam column shares the first point's normal.
    for (int i = 0; i < p; ++i) {
        const int k = i % ring;
        const ProfilePoint& before = points[(k + ring - 1) % ring];
        const ProfilePoint& after = points[(k + 1) % ring];
        // For chord d = after − before, d × z = (d.y, −d.x, 0), which points right of the
        // direction of travel: outward for an anticlockwise profile.
        Vec3 normal(after.y - before.y, before.x - after.x, 0); // chord × z
        // A chord of zero length, for example two neighbours both at the origin, falls back to the
        // radial direction at the point's own angle.
        if (!normalise(normal)) {
            const float phi = i * 6.2831855f / (p - 1);
            normal = {std::cos(phi), std::sin(phi), 0};
        }
        points[i].nx = normal.x;
        points[i].ny = normal.y;
    }
    return points;
}
