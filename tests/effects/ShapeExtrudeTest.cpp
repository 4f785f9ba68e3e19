// The extrusion's CPU side: vertex and index layout per segment and the windows it refuses, the
// swept rings (on the path, at the functor's scale, outward normals, caps facing away), every
// triangle facing the way its normals say, and the growth rule: a sliver before the window, the
// tip at t inside it, the whole sweep unchanged after it, consecutive segments meeting.
#include "effects/EffectFixtures.h"
#include "effects/ShapeExtrude.h"
#include "effects/ShapeFunctor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// An anticlockwise square-ish profile of radius 1 with outward normals.
void addDiamond(ShapeExtrude& e)
{
    // Each point's normal equals its position, and every point lies at radius 1.
    e.newProfile();
    e.addPoint(1, 0, 1, 0);
    e.addPoint(0, 1, 0, 1);
    e.addPoint(-1, 0, -1, 0);
    e.addPoint(0, -1, 0, -1);
}

// Vertices are floatsPerVertex floats apart. An offset of 3 reads the normal instead of the
// position.
Vec3 at(const std::vector<float>& v, int32_t vertex, int offset = 0)
{
    const float* p = v.data() + size_t(vertex) * ShapeExtrude::floatsPerVertex + offset;
    return {p[0], p[1], p[2]};
}

// Assumes a four-point profile, with rings stored one after another in groups of four from
// firstVertex.
Vec3 ringCentre(const std::vector<float>& v, int32_t firstVertex, int32_t ring)
{
    Vec3 sum;
    for (int j = 0; j < 4; ++j)
        sum += at(v, firstVertex + 4 * ring + j);
    return 0.25f * sum;
}

} // namespace

TEST(ShapeExtrudeTest, LayoutCountsAndRefusals)
{
    ShapeExtrude e;
    addDiamond(e);
    e.addSegment(new FunctionShapePath([](float t) { return Vec3(t, 0, 0); }, 1), 0, 1);
    e.copyFirstProfile();
    e.addSegment(new FunctionShapePath([](float t) { return Vec3(t, 0, 0); }, 1), 1, 1.5f);
    ASSERT_TRUE(e.layout());
    ASSERT_EQ(e.segments.size(), 2u);
    EXPECT_EQ(e.profiles[1].size(), 4u);
    // Ring vertices come first, rings × 4, followed by 10 cap vertices: a ring of four, a centre,
    // another ring of four and a centre. Worked indices: (8 − 1) × 4 quads × 6 + 2 caps × 4
    // triangles × 3 = 192. The second segment adds 3 × 4 × 6 + 24 = 96, for 288 in all.
    const struct { int32_t rings, firstVertex, firstCapVertex, firstIndex; } expected[] = {
        {8, 0, 32, 0}, {4, 42, 58, 192},
    };
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(e.segments[k].rings, expected[k].rings) << k;
        EXPECT_EQ(e.segments[k].firstVertex, expected[k].firstVertex) << k;
        EXPECT_EQ(e.segments[k].firstCapVertex, expected[k].firstCapVertex) << k;
        EXPECT_EQ(e.segments[k].firstIndex, expected[k].firstIndex) << k;
    }
    EXPECT_EQ(e.vertexCount, 68);
    EXPECT_EQ(e.indexCount, 288);
    std::vector<uint32_t> indices;
    e.writeIndices(indices);
    EXPECT_EQ(indices.size(), 288u);

    const struct {
        const char* name;
        float start, end;
        bool ownProfile;
        bool onePoint;
    } refused[] = {
        {"one ring", 0, 0.2f, true, false},
        {"no rings", 2, 2, true, false},
        {"no profile of its own", 0, 1, false, false},
        {"profile of one point", 0, 1, true, true},
    };
    for (const auto& c : refused) {
        ShapeExtrude bad;
        if (c.onePoint) {
            bad.newProfile();
            bad.addPoint(1, 0, 1, 0);
        } else if (c.ownProfile) {
            addDiamond(bad);
        }
        bad.addSegment(new FunctionShapePath([](float t) { return Vec3(t, 0, 0); }, 1), c.start, c.end);
        EXPECT_FALSE(bad.layout()) << c.name;
    }

    // Non-positive tiling values are clamped up to 0.0001.
    e.setTiling(0, -3);
    EXPECT_EQ(e.uTiling, 0.0001f);
    EXPECT_EQ(e.vTiling, 0.0001f);
}

TEST(ShapeExtrudeTest, SweepSitsOnThePathAndFacesOutward)
{
    const struct {
        const char* name;
        std::function<Vec3(float)> path;
        float scale;
    } cases[] = {
        {"straight", [](float t) { return Vec3(2 * t, 1, -1); }, 0.5f},
        {"arc through the origin",
         [](float t) { return Vec3(std::sin(t) - 0.5f, 1 - std::cos(t), 0); }, 0.1f},
        {"helix", [](float t) { return Vec3(std::cos(3 * t), t, std::sin(3 * t)); }, 0.2f},
    };
    for (const auto& c : cases) {
        ShapeExtrude e;
        addDiamond(e);
        // Time 10 is past the window's end, so the sweep is complete. Ring i sits at t = 0.5 +
        // 1.5·i / (rings − 1).
        e.addSegment(new FunctionShapePath(c.path, c.scale), 0.5f, 2.0f);
        ASSERT_TRUE(e.layout()) << c.name;
        std::vector<float> v(size_t(e.vertexCount) * ShapeExtrude::floatsPerVertex);
        e.writeAll(10, v.data());
        const ShapeExtrude::Segment& s = e.segments[0];
        for (int32_t i = 0; i < s.rings; ++i) {
            const Vec3 onPath = c.path(0.5f + 1.5f * float(i) / float(s.rings - 1));
            const Vec3 centre = ringCentre(v, 0, i);
            ASSERT_NEAR(length(centre - onPath), 0, 1e-4f) << c.name << " ring " << i;
            for (int j = 0; j < 4; ++j) {
                const Vec3 offset = at(v, 4 * i + j) - centre, normal = at(v, 4 * i + j, 3);
                // The diamond's radius is 1, so each vertex lies at the functor's scale from its
                // ring centre.
                ASSERT_NEAR(length(offset), c.scale, 1e-4f) << c.name << " ring " << i;
                ASSERT_NEAR(length(normal), 1, 1e-5f) << c.name;
                // The normal must point almost exactly along the outward offset, not merely to the
                // same side.
                ASSERT_GT(dot(offset, normal), 0.99f * c.scale) << c.name << " ring " << i;
            }
        }
        std::vector<uint32_t> indices;
        e.writeIndices(indices);
        // Each triangle's winding, through the cross product of its edges, must agree with its
        // first vertex's normal. This covers the caps as well as the sides.
        for (size_t n = 0; n < indices.size(); n += 3) {
            ASSERT_LT(indices[n + 2], uint32_t(e.vertexCount));
            const Vec3 a = at(v, int32_t(indices[n])), b = at(v, int32_t(indices[n + 1]));
            const Vec3 face = cross(b - a, at(v, int32_t(indices[n + 2])) - a);
            const Vec3 normal = at(v, int32_t(indices[n]), 3);
            ASSERT_GT(dot(face, normal), 0) << c.name << " triangle " << n / 3 << " faces inward";
        }
    }
}

TEST(ShapeExtrudeTest, GrowsThroughItsWindowAndStopsAfterIt)
{
    const auto path = [](float t) { return Vec3(t, 0.3f * t * t, 1); };
    ShapeExtrude e;
    addDiamond(e);
    // The second window starts where the first ends, on the same path, so the two segments should
    // join at path(3).
    e.addSegment(new FunctionShapePath(path, 0.25f), 1, 3);
    e.copyFirstProfile();
    e.addSegment(new FunctionShapePath(path, 0.25f), 3, 4);
    ASSERT_TRUE(e.layout());
    const size_t floats = size_t(e.vertexCount) * ShapeExtrude::floatsPerVertex;
    std::vector<float> before(floats), inside(floats), after(floats), later(floats);
    // Times 0, 2, 4.5 and 90: before both windows, inside the first, just after both, and long
    // after.
    e.writeAll(0, before.data());
    e.writeAll(2, inside.data());
    e.writeAll(4.5f, after.data());
    e.writeAll(90, later.data());

    const ShapeExtrude::Segment& first = e.segments[0];
    const ShapeExtrude::Segment& second = e.segments[1];
    // Before: a sliver 0.0001 long at the start, collapsed onto its path: no ring has a width,
    // so nothing shows (a full-width sliver would be a disc of the profile).
    EXPECT_NEAR(length(ringCentre(before, 0, first.rings - 1) - ringCentre(before, 0, 0)), 0.0001f,
                2e-5f);
    // The collapsed sliver starts at path(1), whose x is 1.
    EXPECT_NEAR(ringCentre(before, 0, 0).x, 1, 1e-5f);
    const auto width = [&](const std::vector<float>& v, int32_t firstVertex, int32_t ring) {
        return length(at(v, firstVertex + 4 * ring) - ringCentre(v, firstVertex, ring));
    };
    EXPECT_EQ(width(before, 0, 0), 0.0f);
    EXPECT_EQ(width(before, second.firstVertex, second.rings - 1), 0.0f);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](float v) { return std::isfinite(v); }))
        << "collapsed rings and caps keep finite normals";
    // Inside: the tip at t at full width; the second segment still a collapsed sliver at its own
    // start.
    EXPECT_NEAR(length(ringCentre(inside, 0, first.rings - 1) - path(2)), 0, 1e-4f);
    EXPECT_NEAR(width(inside, 0, first.rings - 1), 0.25f, 1e-4f);
    // The second segment's sliver spans 3 to 3.0001.
    EXPECT_NEAR(ringCentre(inside, second.firstVertex, second.rings - 1).x, 3.0001f, 1e-4f);
    EXPECT_EQ(width(inside, second.firstVertex, 0), 0.0f);
    // After: complete, the segments meet, and nothing changes any more.
    EXPECT_NEAR(
        length(ringCentre(after, 0, first.rings - 1) - ringCentre(after, second.firstVertex, 0)), 0,
        1e-5f);
    EXPECT_NEAR(length(ringCentre(after, second.firstVertex, second.rings - 1) - path(4)), 0,
                1e-4f);
    // Once past its window, the output no longer depends on time.
    EXPECT_EQ(after, later);
    // The cap centres close the ends.
    EXPECT_NEAR(length(at(after, first.firstCapVertex + 4) - path(1)), 0, 1e-4f);
    EXPECT_NEAR(length(at(after, first.firstCapVertex + 9) - path(3)), 0, 1e-4f);
}
