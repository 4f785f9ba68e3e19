// The shape functors on constant envelopes (including the worked examples for both functors),
// the clock functor's parent transform, and the path frame: its start rule, orthonormal frames
// on awkward paths (through the origin, pausing, turning sharply) and no twist where none is due.
#include "effects/ShapeFunctor.h"
#include "effects/EffectFixtures.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Seven envelopes, each keyed once at time 0 and so constant for every t. The held array keeps
// them alive while the functors use the raw pointers. The order is position xyz, angles xyz, then
// scale.
struct Envelopes {
    explicit Envelopes(const float (&values)[7])
    {
        for (int i = 0; i < 7; ++i) {
            held[i] = keyedEnvelope({{0, values[i]}});
            raw[i] = held[i].get();
        }
    }
    Ref<Envelope> held[7];
    Envelope* raw[7];
};

// A tolerance of 0 demands an exact match.
void expectVec(const Vec3& v, const Vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(v.x, expected.x, tolerance) << what;
    EXPECT_NEAR(v.y, expected.y, tolerance) << what;
    EXPECT_NEAR(v.z, expected.z, tolerance) << what;
}

} // namespace

TEST(ShapeFunctorTest, EnvelopeFunctorOnConstantEnvelopes)
{
    // The expected scale is values[6] × sizeFactor: 0.5 × 2 = 1, and 3 × 0.25 = 0.75.
    const struct {
        const char* name;
        float values[7];
        float sizeFactor;
        Vec3 position, angles;
        float scale;
    } cases[] = {
        {"worked example", {1, 2, 3, 0, 0, 0, 0.5f}, 2, {1, 2, 3}, {0, 0, 0}, 1},
        {"angles are negated", {-4, 0, 9, 0.3f, -0.2f, 1, 3}, 0.25f, {-4, 0, 9}, {-0.3f, 0.2f, -1},
         0.75f},
    };
    for (const auto& c : cases) {
        Envelopes envelopes(c.values);
        EnvelopeShapeFunctor functor(envelopes.raw, c.sizeFactor);
        // Times before, at and after the only key give the same result on a constant envelope.
        for (float t : {0.0f, 3.5f, -2.0f}) {
            Vec3 position, angles;
            // Starting the outputs at −1 makes a missed write fail the check.
            float scale = -1;
            functor.evaluateOriented(t, position, angles, scale);
            expectVec(position, c.position, 0, c.name);
            expectVec(angles, c.angles, 0, c.name);
            EXPECT_EQ(scale, c.scale) << c.name;
            Vec3 plain;
            float plainScale = -1;
            functor.evaluate(t, plain, plainScale);
            expectVec(plain, c.position, 0, c.name);
            EXPECT_EQ(plainScale, c.scale) << c.name;
        }
    }
}

// The clock's third wave is drawn under nodes that carry the clock's parent, so its paths stay in
// the parent's space: the point is the envelopes' point and its wobble, whatever the parent does.
TEST(ShapeFunctorTest, ClockFunctorWobblesAroundItsEnvelopesInTheParentSpace)
{
    const struct {
        const char* name;
        float values[7];
        float sizeFactor;
    } cases[] = {
        {"worked example: zero envelopes", {0, 0, 0, 0, 0, 0, 0}, 0.5f},
        {"keyed envelopes", {1, 2, -3, 0.5f, 0, 0, 2}, 0.1f},
    };
    for (const auto& c : cases) {
        Envelopes envelopes(c.values);
        ClockShape2Functor functor(envelopes.raw, c.sizeFactor);
        // The wobble is 4 × sizeFactor: 0.5 gives 2, and 0.1 gives 0.4.
        EXPECT_EQ(functor.wobble, 4 * c.sizeFactor);
        for (float t : {0.0f, 0.7f, 2.0f, -1.25f}) {
            const float w = 4 * c.sizeFactor;
            // Each coordinate is value + sin(t + value) × wobble. Worked for zero envelopes at t =
            // 0.7: sin(0.7) × 2 ≈ 1.288 on every axis.
            const Vec3 expected(c.values[0] + std::sin(t + c.values[0]) * w,
                                c.values[1] + std::sin(t + c.values[1]) * w,
                                c.values[2] + std::sin(t + c.values[2]) * w);
            Vec3 position, angles;
            float scale;
            functor.evaluateOriented(t, position, angles, scale);
            expectVec(position, expected, 1e-5f, c.name);
            expectVec(angles, {-c.values[3], -c.values[4], -c.values[5]}, 0, c.name);
            // Worked: 2 × 0.1 = 0.2.
            EXPECT_FLOAT_EQ(scale, c.values[6] * c.sizeFactor) << c.name;
        }
    }
}

TEST(ShapeFunctorTest, PathFrameStartRule)
{
    // T = (0, 1, 0), A = 3·p0 − p1 = (2, −1, 0), T × A = (0, 0, −2): R = −z, V = R × T = +x.
    PathFrame frame;
    frame.start({1, 0, 0}, {1, 1, 0});
    expectVec(frame.tangent, {0, 1, 0}, 1e-6f, "tangent");
    expectVec(frame.v, {1, 0, 0}, 1e-6f, "V");
    expectVec(frame.u, {0, 0, -1}, 1e-6f, "U");
    // The next reference is the new U.
    expectVec(frame.reference, {0, 0, -1}, 1e-6f, "next reference");

    PathFrame carried;
    // The given reference becomes U directly, and V = U × T = (0,0,1) × (0,1,0) = (−1,0,0).
    carried.startWithReference({1, 0, 0}, {1, 1, 0}, {0, 0, 1});
    expectVec(carried.u, {0, 0, 1}, 1e-6f, "carried reference");
    expectVec(carried.v, {-1, 0, 0}, 1e-6f, "carried reference");
}

TEST(ShapeFunctorTest, PathFrameStaysOrthonormalOnAwkwardPaths)
{
    using Path = std::function<Vec3(float)>;
    const struct {
        const char* name;
        Path path;
    } cases[] = {
        {"helix", [](float t) { return Vec3(std::cos(t), 0.3f * t, std::sin(t)); }},
        {"line through the origin", [](float t) { return Vec3(t - 1, 2 * (t - 1), 0); }},
        {"starts at the origin", [](float t) { return Vec3(0, t, 0); }},
        {"pauses", [](float t) { return Vec3(std::min(t, 0.5f), 1, std::max(t, 1.5f)); }},
        {"right angle onto its reference",
         [](float t) { return t < 1 ? Vec3(1, t, 0) : Vec3(1, 1, 1 - t); }}, // R = -z
        {"far from the origin", [](float t) { return Vec3(1e4f + t, 1e4f + t * t, 1e4f); }},
        {"does not move", [](float) { return Vec3(3, 4, 5); }},
    };
    // Includes a start at the origin and repeated points ("pauses", "does not move"), where the
    // step between samples is zero. Even there the frame must stay finite and unit length.
    for (const auto& c : cases) {
        const float step = 0.05f;
        PathFrame frame;
        // Started on the first two samples and then advanced through 60 more, up to t = 3.
        frame.start(c.path(0), c.path(step));
        for (int i = 0; i <= 60; ++i) {
            if (i > 0)
                frame.advance(c.path(i * step));
            const Vec3 t = frame.tangent, u = frame.u, v = frame.v;
            // Summing all nine components catches a NaN or infinity in any one of them.
            ASSERT_TRUE(std::isfinite(t.x + t.y + t.z + u.x + u.y + u.z + v.x + v.y + v.z))
                << c.name << " sample " << i;
            ASSERT_NEAR(length(t), 1, 1e-5f) << c.name << " sample " << i;
            ASSERT_NEAR(length(u), 1, 1e-5f) << c.name << " sample " << i;
            ASSERT_NEAR(length(v), 1, 1e-5f) << c.name << " sample " << i;
            ASSERT_NEAR(dot(t, u), 0, 1e-5f) << c.name << " sample " << i;
            ASSERT_NEAR(dot(t, v), 0, 1e-5f) << c.name << " sample " << i;
            ASSERT_NEAR(dot(u, v), 0, 1e-5f) << c.name << " sample " << i;
        }
    }
}

TEST(ShapeFunctorTest, PathFrameDoesNotTwist)
{
    // A straight line keeps its frame; a circle about the origin keeps U on its axis.
    PathFrame line;
    // The direction is (0.1, 0.2, 0.3). The loop starts at i = 2 because the point for i = 1 was
    // already used to start the frame.
    line.start({1, 2, 3}, {1.1f, 2.2f, 3.3f});
    const Vec3 u0 = line.u;
    for (int i = 2; i < 50; ++i) {
        line.advance({1 + 0.1f * i, 2 + 0.2f * i, 3 + 0.3f * i});
        expectVec(line.u, u0, 1e-5f, "line");
    }
    PathFrame circle;
    const auto at = [](int i) { return Vec3(2 * std::cos(0.1f * i), 2 * std::sin(0.1f * i), 0); };
    circle.start(at(0), at(1));
    // The start rule does not pin U's sign here, so it is recorded. The circle lies in the xy
    // plane, so U should stay on ±z throughout.
    const float side = circle.u.z > 0 ? 1.0f : -1.0f;
    for (int i = 1; i < 120; ++i) {
        circle.advance(at(i));
        EXPECT_NEAR(circle.u.z * side, 1.0f, 1e-3f) << "sample " << i;
    }
}
