// The worm's cross-section and path: superformula radii on shapes with known outlines, radii that
// must collapse instead of reaching NaN, the closed profile with outward unit normals, and the
// worm-path trail seeder that leaves the worm's skin.
#include "effects/ParticleSystem.h"
#include "effects/WormShape.h"
#include "effects/EffectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds a Superformula from its seven values in order; scale defaults to 1, so each case below
// stays a single call.
Superformula shape(float a, float b, float m, float n1, float n2, float n3, float scale = 1)
{
    Superformula s;
    s.a = a, s.b = b, s.m = m, s.n1 = n1, s.n2 = n2, s.n3 = n3, s.scale = scale;
    return s;
}

} // namespace

TEST(WormShapeTest, SuperformulaRadius)
{
    const float pi = 3.14159265f;
    // Each case names the angle phi and the radius expected there; the loop also checks that
    // point() places (x, y) at that radius along phi.
    const struct { const char* name; Superformula s; float phi, radius; } cases[] = {
        {"all ones at 0", shape(1, 1, 1, 1, 1, 1), 0, 1},
        {"all ones half way", shape(1, 1, 1, 1, 1, 1), pi, 1 / std::sqrt(2.0f)},
        {"all ones full turn", shape(1, 1, 1, 1, 1, 1), 2 * pi, 1},
        {"circle", shape(1, 1, 4, 2, 2, 2), 0.7f, 1},
        {"diamond corner", shape(1, 1, 4, 1, 1, 1), 0, 1},
        {"diamond edge", shape(1, 1, 4, 1, 1, 1), pi / 4, 1 / std::sqrt(2.0f)},
        {"ellipse axis a", shape(2, 1, 4, 2, 2, 2), 0, 2},
        {"zero a collapses", shape(0, 1, 4, 2, 2, 2), 0.3f, 0},
        {"underflowing terms collapse", shape(1e20f, 1e20f, 4, 1, 4, 4), 0.3f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.s.radius(c.phi), c.radius, 1e-5f) << c.name;
        // x and y start at -1, so a point() that writes nothing fails the checks below.
        float x = -1, y = -1;
        c.s.point(c.phi, x, y);
        EXPECT_NEAR(x, c.radius * std::cos(c.phi), 1e-5f) << c.name;
        EXPECT_NEAR(y, c.radius * std::sin(c.phi), 1e-5f) << c.name;
    }
}

TEST(WormShapeTest, ProfileIsClosedWithOutwardUnitNormals)
{
    // With a = 0 the radius is 0 at every angle, so the collapsed case expects every point at the
    // origin, yet still with a unit normal.
    const struct { const char* name; Superformula s; int sides; bool collapsed; } cases[] = {
        {"intro worm", shape(1, 1, 1, 1, 1, 1, 0.025f), 16, false},
        {"default eight sides", shape(1, 1, 1, 1, 1, 1), 8, false},
        {"circle", shape(1, 1, 4, 2, 2, 2, 3), 9, false},
        {"collapsed", shape(0, 1, 1, 1, 1, 1), 8, true},
    };
    for (const auto& c : cases) {
        const std::vector<ProfilePoint> points = c.s.profile(c.sides);
        ASSERT_EQ(points.size(), size_t(c.sides)) << c.name;
        // The profile closes on itself: the last point repeats the first, so with 16 sides point
        // 15 matches point 0.
        EXPECT_NEAR(points.front().x, points.back().x, 1e-6f) << c.name;
        EXPECT_NEAR(points.front().y, points.back().y, 1e-6f) << c.name;
        EXPECT_EQ(points.front().nx, points.back().nx) << c.name;
        for (int i = 0; i < c.sides; ++i) {
            const ProfilePoint& p = points[i];
            ASSERT_NEAR(std::hypot(p.nx, p.ny), 1.0f, 1e-5f) << c.name << " point " << i;
            if (c.collapsed) {
                ASSERT_EQ(p.x, 0) << c.name;
                ASSERT_EQ(p.y, 0) << c.name;
            } else {
                // Outward means a positive dot product of normal and position; the collapsed case
                // skips this because its positions are zero.
                ASSERT_GT(p.x * p.nx + p.y * p.ny, 0)
                    << c.name << " point " << i << " faces inward";
            }
        }
    }
    // On a circle the normal is the radial direction.
    const std::vector<ProfilePoint> circle = shape(1, 1, 4, 2, 2, 2, 3).profile(9);
    for (const ProfilePoint& p : circle) {
        EXPECT_NEAR(p.nx, p.x / 3, 1e-5f);
        EXPECT_NEAR(p.ny, p.y / 3, 1e-5f);
    }
}

TEST(WormShapeTest, WormTrailLeavesTheSkinAtUnitSpeed)
{
    // A straight worm path along +x over 2.5 time units.
    Ref<Envelope> x = keyedEnvelope({{1, 0}, {3.5f, 10}}), y = keyedEnvelope({{0, 2}}),
                  z = keyedEnvelope({{0, 1}});
    // x rises from 0 at t = 1 to 10 at t = 3.5, which is 4 per time unit, so x is 4 at t = 2; y
    // stays 2 and z stays 1.
    EnvelopeWormFunctor path(x.get(), y.get(), z.get());
    EXPECT_EQ(path.position(2).x, 4);
    const struct { const char* name; Superformula s; } cases[] = {
        {"intro worm", shape(1, 1, 1, 1, 1, 1, 0.025f)},
        {"collapsed profile", shape(0, 1, 1, 1, 1, 1)},
    };
    for (const auto& c : cases) {
        std::vector<ParticleSeed> seeds;
        seedWormPath(seeds, path, c.s);
        // 160 seeds over 2.5 time units, the k-th at t = 1 + k · 2.5 / 160, which puts the last at
        // t = 1 + 159 · 0.015625.
        ASSERT_EQ(seeds.size(), 160u) << c.name;
        EXPECT_EQ(seeds.front().position[3], 1) << c.name;
        EXPECT_FLOAT_EQ(seeds.back().position[3], 1 + 159 * (2.5f / 160)) << c.name;
        for (const ParticleSeed& s : seeds) {
            const float t = s.position[3];
            // The offset from the path centre must lie across the +x path (dx is 0) at 0.03 for
            // both shapes, so even a collapsed profile places its seeds off the path.
            const float dx = s.position[0] - 4 * (t - 1), dy = s.position[1] - 2,
                        dz = s.position[2] - 1;
            ASSERT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.03f, 1e-5f) << c.name;
            ASSERT_NEAR(dx, 0, 1e-5f) << c.name;
            ASSERT_NEAR(std::hypot(std::hypot(s.velocity[0], s.velocity[1]), s.velocity[2]), 1,
                        1e-5f)
                << c.name;
            // The velocity is the unit direction of that offset, checked here on y; its fourth
            // value holds t + 8.
            ASSERT_NEAR(s.velocity[1], dy / 0.03f, 1e-3f) << c.name;
            ASSERT_FLOAT_EQ(s.velocity[3], t + 8) << c.name;
        }
    }
}
