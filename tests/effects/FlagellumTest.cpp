// Flagellum strands on the CPU: layout, the follow-the-leader chain, the push out of the sphere
// by the stated amount, degenerate chains that must stay finite, the ribbons (width, normals,
// facing, no flip between frames) and the steering rule for an emitter that does not move.
#include "effects/Flagellum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void expectFinite(const Flagellum& f, const char* what)
{
    for (const Vec3& p : f.points)
        ASSERT_TRUE(std::isfinite(p.x + p.y + p.z)) << what;
}

} // namespace

TEST(FlagellumTest, CreateAndInitLayOutStrandsFromTheirOwnHeads)
{
    Flagellum f;
    // Rejects zero strands and strands of a single point, since a strand needs at least one link.
    EXPECT_FALSE(f.create(0, 8));
    EXPECT_FALSE(f.create(3, 1));
    ASSERT_TRUE(f.create(3, 5));
    // Three strands of five points give 15 points and two vertices per point, 30. Strand 2 owns
    // the half-open range [10, 15).
    ASSERT_EQ(f.points.size(), 15u);
    EXPECT_EQ(f.vertexCount(), 30);
    EXPECT_EQ(f.strands[2].firstPoint, 10);
    EXPECT_EQ(f.strands[2].endPoint, 15);
    EXPECT_EQ(f.strands[2].segmentLength, 1.0f);

    // Strand 2 is laid from (1, 2, 3) along +z, one link of 0.5 apart. Point k sits at z = 3 +
    // 0.5k, so the last is at 5. The test expects `reserved` to hold the third argument.
    f.initStrand(2, {0, 0, 1}, {1, 2, 3}, 0.5f, 0.1f);
    EXPECT_EQ(f.strands[2].reserved, 0.5f);
    EXPECT_EQ(f.strands[2].halfWidth, 0.1f);
    for (int k = 0; k < 5; ++k) {
        const Vec3& p = f.points[size_t(10 + k)];
        EXPECT_FLOAT_EQ(p.z, 3 + 0.5f * k) << "point " << k;
        EXPECT_EQ(p.x, 1);
    }
    // Point 9 is the last point of strand 1; it keeps the zero that create left.
    EXPECT_EQ(f.points[9].z, 0) << "the strand before is untouched";
}

TEST(FlagellumTest, ChainKeepsItsLinksAndFollowsTheHead)
{
    Flagellum f;
    ASSERT_TRUE(f.create(1, 12));
    f.initStrand(0, {1, 0, 0}, {0, 0, 0}, 0.25f, 0.05f);
    for (int frame = 0; frame < 40; ++frame) {
        const float t = frame * 0.1f;
        const Vec3 head(std::cos(t), std::sin(2 * t), 0.3f * t);
        f.setHead(0, head, {0, 0, 1});
        // The head point copies the head exactly. Point 1 sits one link, 0.25, along the direction
        // given to setHead.
        EXPECT_EQ(f.points[0].x, head.x);
        EXPECT_FLOAT_EQ(f.points[1].z, head.z + 0.25f);
        // Every link must keep its 0.25 length through 40 frames, while the head moves on a curve
        // that also climbs in z.
        for (int k = 1; k < 12; ++k)
            ASSERT_NEAR(length(f.points[size_t(k)] - f.points[size_t(k) - 1]), 0.25f, 1e-5f)
                << "frame " << frame << " link " << k;
    }
}

TEST(FlagellumTest, PointInsideTheSphereIsPushedOutByTheStatedAmount)
{
    // Three points: head, the point along d, and one dragged point that we place by hand.
    const struct { const char* name; Vec3 centre; float radius; bool inside; } cases[] = {
        {"inside, off centre", {0.2f, 2.1f, 0.1f}, 1.0f, true},
        {"inside, deep", {0.1f, 1.5f, 0}, 2.0f, true},
        {"outside", {5, 5, 5}, 1.0f, false},
        {"no sphere", {0, 2, 0}, 0.0f, false},
    };
    for (const auto& c : cases) {
        Flagellum f, unpushed;
        // Two identical one-strand chains: one with the sphere set, and one that gives the
        // position the dragged point reaches without a push.
        for (Flagellum* strand : {&f, &unpushed}) {
            ASSERT_TRUE(strand->create(1, 3));
            // Straight up: the dragged point lands at (0, 2, 0).
            strand->initStrand(0, {0, 1, 0}, {0, 0, 0}, 1.0f, 0.1f);
        }
        unpushed.setHead(0, {0, 0, 0}, {0, 1, 0});
        const Vec3 dragged = unpushed.points[2];
        ASSERT_NEAR(dragged.y, 2.0f, 1e-6f);

        f.sphereCentre = c.centre;
        f.sphereRadius = c.radius;
        f.setHead(0, {0, 0, 0}, {0, 1, 0});
        const Vec3 ray = dragged - c.centre;
        const float q = lengthSquared(ray);
        Vec3 expected = dragged;
        // Inside the sphere the point moves along the ray from the centre by sqrt(r² − q +
        // 0.01)/sqrt(q) rays. For the off-centre case: ray = (−0.2, −0.1, −0.1), q = 0.06, r = 1,
        // so the factor is sqrt(0.95)/sqrt(0.06) ≈ 3.98. Outside, or with radius 0, the point must
        // not move.
        if (c.inside) {
            ASSERT_LT(q, c.radius * c.radius) << c.name;
            expected = dragged + (std::sqrt(c.radius * c.radius - q + 0.01f) / std::sqrt(q)) * ray;
        }
        EXPECT_NEAR(f.points[2].x, expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(f.points[2].y, expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(f.points[2].z, expected.z, 1e-5f) << c.name;
    }
}

TEST(FlagellumTest, DegenerateChainsStayFinite)
{
    const struct { const char* name; Vec3 head, centre; float radius; } cases[] = {
        {"everything at the origin", {0, 0, 0}, {9, 9, 9}, 0},
        {"point lands on the centre", {0, 0, 0}, {0, 2, 0}, 1},
    };
    for (const auto& c : cases) {
        Flagellum f;
        // Case one leaves every point on the origin, so every link has zero length. Case two puts
        // the dragged point 2 exactly on the centre, where q = 0 and the push ratio would divide
        // by zero.
        ASSERT_TRUE(f.create(2, 6)); // all points at the origin, never initialised
        f.sphereCentre = c.centre;
        f.sphereRadius = c.radius;
        if (c.radius > 0)
            f.initStrand(0, {0, 1, 0}, {0, 0, 0}, 1, 0.1f);
        f.setHead(0, c.head, {0, 1, 0});
        f.setHead(1, c.head, {0, 1, 0});
        expectFinite(f, c.name);
        if (c.radius > 0) {
            // With q = 0 the point must still end up sqrt(r² + 0.01) from the centre; here r = 1,
            // so the distance is sqrt(1.01).
            EXPECT_NEAR(length(f.points[2] - c.centre), std::sqrt(1.01f), 1e-5f) << c.name;
        }
        std::vector<float> vertices(size_t(f.vertexCount()) * Flagellum::floatsPerVertex);
        f.writeRibbons(vertices.data());
        for (float v : vertices)
            ASSERT_TRUE(std::isfinite(v)) << c.name;
    }
}

TEST(FlagellumTest, RibbonsHaveTheirWidthFaceUpAndDoNotFlipBetweenFrames)
{
    Flagellum f;
    ASSERT_TRUE(f.create(2, 16));
    f.initStrand(0, {0, 1, 0}, {0, 0, 0}, 0.5f, 0.2f);
    f.initStrand(1, {1, 0, 0}, {-1, 0, 0}, 0.5f, 0.1f);
    std::vector<float> vertices(size_t(f.vertexCount()) * 8), previous;
    std::vector<uint32_t> indices;
    f.writeIndices(indices);
    // Two strands of 15 segments, each segment two triangles of three indices: 180.
    ASSERT_EQ(indices.size(), 2u * 15u * 6u);
    for (int frame = 0; frame < 40; ++frame) {
        const float t = frame * 0.05f;
        f.setHead(0, {std::sin(t), 0, std::cos(t)}, {0, 1, 0});
        // Through the origin, where the start rule's reference changes sign: carried, it must not.
        f.setHead(1, {-0.975f + t, 0, 0}, {0, 1, 0});
        f.writeRibbons(vertices.data());
        const float* v = vertices.data();
        for (const FlagellumStrand& s : f.strands)
            for (int32_t k = s.firstPoint; k < s.endPoint; ++k) {
                // Each point has a left and a right vertex of 8 floats: position, normal, then two
                // texture coordinates. The left vertex starts at 16k floats and the right one 8
                // floats later.
                const float* a = v + 16 * k;
                const float* b = a + 8;
                const Vec3 left(a[0], a[1], a[2]), right(b[0], b[1], b[2]);
                // The ribbon width is twice halfWidth. The across coordinate is 0 on the left and
                // 1 on the right. The along coordinate is the point's offset in the strand over
                // 16, so point 15 gives 15/16.
                ASSERT_NEAR(length(left - right), 2 * s.halfWidth, 1e-5f);
                ASSERT_NEAR(length(Vec3(a[3], a[4], a[5])), 1, 1e-5f);
                ASSERT_EQ(a[6], 0);
                ASSERT_EQ(b[6], 1);
                ASSERT_FLOAT_EQ(a[7], float(k - s.firstPoint) / 16);
            }
        // Each triangle's winding normal (b − a) × (c − a) must point the same way as the stored
        // normal of its first vertex.
        for (size_t i = 0; i < indices.size(); i += 3) {
            ASSERT_LT(indices[i + 2], uint32_t(f.vertexCount()));
            const float* a = v + 8 * indices[i];
            const float* b = v + 8 * indices[i + 1];
            const float* c = v + 8 * indices[i + 2];
            const Vec3 pa(a[0], a[1], a[2]);
            const Vec3 face = cross(Vec3(b[0], b[1], b[2]) - pa, Vec3(c[0], c[1], c[2]) - pa);
            ASSERT_GT(dot(face, Vec3(a[3], a[4], a[5])), 0)
                << "triangle " << i / 3 << " faces away";
        }
        // From the second frame on, the left normal at each strand's first point may turn by less
        // than about 26 degrees per frame, a dot product above 0.9.
        if (!previous.empty())
            for (const FlagellumStrand& s : f.strands) {
                const float* now = v + 16 * s.firstPoint + 3;
                const float* before = previous.data() + 16 * s.firstPoint + 3;
                EXPECT_GT(now[0] * before[0] + now[1] * before[1] + now[2] * before[2], 0.9f)
                    << "frame " << frame << ", strand from point " << s.firstPoint;
            }
        previous = vertices;
    }
}

TEST(FlagellumTest, SteeringKeepsAValidDirection)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A matrix whose 3×3 part is all zero, so it has no y axis to fall back on.
    const float collapsed[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const struct {
        const char* name;
        Vec3 head, previous;
        const float* matrix;
        float t, wobble;
        Vec3 expected;
    } cases[] = {
        {"moving, no wobble", {1, 2, 3}, {0, 2, 3}, identity, 0, 0, {1, 0, 0}},
        {"standing still takes the node's y axis", {1, 2, 3}, {1, 2, 3}, identity, 0, 0, {0, 1, 0}},
        {"barely moving counts as still", {1, 2, 3}, {1.0005f, 2, 3}, identity, 0, 0, {0, 1, 0}},
        {"still and collapsed", {0, 0, 0}, {0, 0, 0}, collapsed, 0, 0, {0, 1, 0}},
        {"still, collapsed, wobbling", {0.5f, 0, 0}, {0.5f, 0, 0}, collapsed, 0.25f, 0.5f,
         {std::sin(0.75f), std::sin(0.25f), std::sin(0.25f)}},
    };
    for (const auto& c : cases) {
        const Vec3 d = strandDirection(c.head, c.previous, c.matrix, c.t, c.wobble);
        Vec3 expected = c.expected;
        // Expected vectors are normalised before the comparison, so only the direction is checked.
        // The wobble case expects sines of 0.75 and 0.25.
        normalise(expected);
        EXPECT_NEAR(d.x, expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(d.y, expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(d.z, expected.z, 1e-5f) << c.name;
    }
}
