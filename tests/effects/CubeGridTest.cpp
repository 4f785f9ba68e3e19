// The cube grid without a context: the hand-typed triangle table against the geometry it must
// describe, the ball falloff at distances whose values are exact, a single ball's closed surface,
// the capacity rule, bad balls, and the fast polygoniser against the plain transcription in
// CubeGridReference.h over frames that reach the border, overlap and decay.
#include "effects/CubeGrid.h"
#include "effects/CubeGridReference.h"

#include "bench/MetaFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Uses the polygoniser's edge numbering, with corners numbered as in cornerOffsets below.
const int edgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Corner n of a cube as (x, y, z) offsets from its lowest point.
const int cornerOffsets[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                 {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};

using Segment = std::pair<int, int>; // directed, edge to edge

// Turns each triangle of case c into its three sides, as directed segments between edge numbers in
// the table's order: a row a, b, c gives a→b, b→c and c→a.
std::vector<Segment> tableSegments(int c)
{
    std::vector<Segment> segments;
    for (const int8_t* t = cubeTriangles[c]; *t >= 0; t += 3)
        for (int s = 0; s < 3; ++s)
            segments.push_back({t[s], t[(s + 1) % 3]});
    return segments;
}

// The face (axis, side) both edges lie on, or -1 for a segment through the cube.
int sharedFace(int e1, int e2)
{
    // A face is found when every end corner of both edges has coordinate side on axis. Edges 0 and
    // 3 have x = 0 at all four ends, which gives face 0.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            bool on = true;
            for (int e : {e1, e2})
                for (int corner : edgeCorners[e])
                    on = on && cornerOffsets[corner][axis] == side;
            if (on)
                return axis * 2 + side;
        }
    return -1;
}

// The edge of the neighbouring cube (one step along axis) that is edge e of this cube's far face.
int neighbourEdge(int e, int axis)
{
    // Moves both ends of e one step back along axis, then looks up the edge with those ends in
    // either order. For axis 0, edge 4 from (1,0,0) to (1,0,1) becomes edge 0. An edge that is not
    // on the far face gets an end at −1 and yields −1.
    int shifted[2][3];
    for (int end = 0; end < 2; ++end)
        for (int a = 0; a < 3; ++a)
            shifted[end][a] = cornerOffsets[edgeCorners[e][end]][a] - (a == axis ? 1 : 0);
    for (int f = 0; f < 12; ++f) {
        const int* p = cornerOffsets[edgeCorners[f][0]];
        const int* q = cornerOffsets[edgeCorners[f][1]];
        const bool same = std::equal(p, p + 3, shifted[0]) && std::equal(q, q + 3, shifted[1]);
        const bool swapped = std::equal(p, p + 3, shifted[1]) && std::equal(q, q + 3, shifted[0]);
        if (same || swapped)
            return f;
    }
    return -1;
}

// Checks all 256 cases on their own, then every pair of cases that meet across a face. Within a
// case, the triangles must use exactly the cut edges and no directed segment may repeat. A segment
// through the cube's inside must be cancelled by its reverse, while a segment on a face must have
// no reverse, because the neighbouring cube closes it.
TEST(CubeGridTest, TriangleTableCutsTheRightEdgesAndClosesAcrossEveryFace)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        std::set<int> cut, used;
        for (int e = 0; e < 12; ++e)
            if (((c >> edgeCorners[e][0]) ^ (c >> edgeCorners[e][1])) & 1)
                cut.insert(e);
        int entries = 0;
        for (const int8_t* t = cubeTriangles[c]; *t >= 0; ++t, ++entries)
            used.insert(*t);
        EXPECT_EQ(entries % 3, 0);
        EXPECT_EQ(used, cut) << "the triangles use exactly the edges whose corners differ";
        // Inside the cube every segment is matched by its reverse; on a face it stands alone.
        const std::vector<Segment> segments = tableSegments(c);
        const std::multiset<Segment> all(segments.begin(), segments.end());
        for (const Segment& s : segments) {
            const bool onFace = sharedFace(s.first, s.second) >= 0;
            EXPECT_EQ(all.count(s), 1u);
            EXPECT_EQ(all.count({s.second, s.first}), onFace ? 0u : 1u)
                << "segment " << s.first << "-" << s.second;
        }
    }
    // Cubes that share a face (the same corner states on it) draw the same segments on it in
    // opposite directions: no cracks, one winding across the whole surface.
    for (int axis = 0; axis < 3; ++axis)
        for (int low = 0; low < 256; ++low)
            for (int high = 0; high < 256; ++high) {
                // Each corner on the low cube's far face must be in the same state as the high
                // cube's corner at the same offsets with the axis coordinate set to 0. Of the 256
                // × 256 pairs per axis, only pairs that pass this go on.
                bool sameFace = true;
                for (int corner = 0; corner < 8; ++corner)
                    if (cornerOffsets[corner][axis] == 1) {
                        int offset[3];
                        std::copy(cornerOffsets[corner], cornerOffsets[corner] + 3, offset);
                        offset[axis] = 0;
                        const int other = int(std::find_if(std::begin(cornerOffsets),
                                                           std::end(cornerOffsets),
                                                           [&](const int* p) {
                                                               return std::equal(p, p + 3, offset);
                                                           })
                                              - std::begin(cornerOffsets));
                        sameFace = sameFace && ((low >> corner) & 1) == ((high >> other) & 1);
                    }
                if (!sameFace)
                    continue;
                std::set<Segment> fromLow, fromHigh;
                // The low cube's far-face segments are renamed into the high cube's edge numbers,
                // and the high cube's near-face segments are reversed. Equal sets then mean both
                // cubes draw the same lines in opposite directions.
                for (const Segment& s : tableSegments(low))
                    if (sharedFace(s.first, s.second) == axis * 2 + 1)
                        fromLow.insert({neighbourEdge(s.first, axis), neighbourEdge(s.second, axis)});
                for (const Segment& s : tableSegments(high))
                    if (sharedFace(s.first, s.second) == axis * 2)
                        fromHigh.insert({s.second, s.first});
                ASSERT_EQ(fromLow, fromHigh) << "axis " << axis << ", cases " << low << " and " << high;
            }
}

// A grid of 56 units: lattice coordinates are the integers −28 to 28, so distances are exact.
TEST(CubeGridTest, FalloffAtExactDistances)
{
    CubeGrid grid;
    // A size of 56 gives cells of 1 with point 28 at the origin, so every squared distance below
    // is a whole number.
    grid.layout(56.0f);
    const float s = 2.0f, r = 3.0f;
    grid.addBall(Vec3(0, 0, 0), s, r);
    // In the reference, r · 0.33333334f rounds to 1.0f, so at d = 1 the test distance < third
    // fails. The outer formula then gives 2s/3, and the gradient is D·r/d² = 3.
    const struct {
        int dx, dy, dz;
        float value;
        Vec3 gradient;
    } cases[] = {
        {0, 0, 0, s, {0, 0, 0}},              // the centre: the value, no gradient
        {1, 0, 0, 2 * s / 3, {3, 0, 0}},      // r/3 takes the outer formula: 1.5·s·(2/3)²
        {0, -2, 0, s / 6, {0, -1.5f, 0}},     // 1.5·s·(1/3)²; D·r/d²
        {2, 2, 1, 0, {0, 0, 0}},              // exactly r away: nothing
        {0, 0, 3, 0, {0, 0, 0}},
        {0, 3, 1, 0, {0, 0, 0}},              // beyond r
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy) + " " + std::to_string(c.dz));
        // The offsets are added to 28 because point 28 sits at the origin.
        const int i = 28 + c.dx, j = 28 + c.dy, k = 28 + c.dz;
        EXPECT_FLOAT_EQ(grid.value(i, j, k), c.value);
        const Vec3 g = grid.gradient(i, j, k);
        EXPECT_FLOAT_EQ(g.x, c.gradient.x);
        EXPECT_FLOAT_EQ(g.y, c.gradient.y);
        EXPECT_FLOAT_EQ(g.z, c.gradient.z);
    }
    // Each position is its index minus 28 per axis: (29, 25, 56) lies at (1, −3, 28).
    EXPECT_FLOAT_EQ(grid.position(29, 25, 56).x, 1.0f);
    EXPECT_FLOAT_EQ(grid.position(29, 25, 56).y, -3.0f);
    EXPECT_FLOAT_EQ(grid.position(29, 25, 56).z, 28.0f);

    // Scaling multiplies value and gradient alike: the centre's 2 becomes 1 and the gradient 3
    // becomes 1.5. A factor of 1 then changes nothing, and 0 clears both.
    grid.scale(0.5f);
    EXPECT_FLOAT_EQ(grid.value(28, 28, 28), s / 2);
    EXPECT_FLOAT_EQ(grid.gradient(29, 28, 28).x, 1.5f);
    grid.scale(1.0f);
    EXPECT_FLOAT_EQ(grid.value(28, 28, 28), s / 2);
    grid.scale(0.0f);
    EXPECT_EQ(grid.value(28, 28, 28), 0.0f);
    EXPECT_EQ(grid.gradient(29, 28, 28).x, 0.0f);
}

struct Surface {
    std::vector<float> vertices;
    int32_t count = 0;
};

// Fills a zeroed buffer of capacity vertices and trims it to the vertices written, so a surface
// cut short compares directly with the start of a full one.
Surface polygonise(CubeGrid& grid, float iso, int32_t capacity)
{
    Surface s;
    s.vertices.assign(size_t(capacity) * CubeGrid::floatsPerVertex, 0.0f);
    s.count = grid.polygoniseInto(iso, s.vertices.data(), capacity);
    s.vertices.resize(size_t(s.count) * CubeGrid::floatsPerVertex);
    return s;
}

// Each vertex is six floats, position first and normal second.
Vec3 vertexPosition(const Surface& s, int32_t v)
{
    const float* p = &s.vertices[size_t(v) * 6];
    return {p[0], p[1], p[2]};
}

Vec3 vertexNormal(const Surface& s, int32_t v)
{
    const float* p = &s.vertices[size_t(v) * 6];
    return {p[3], p[4], p[5]};
}

using Key = std::array<float, 3>;
// Positions are keyed bit for bit, so expectClosed passes only if neighbouring cubes give
// identical coordinates for a shared edge.
Key key(const Vec3& v) { return {v.x, v.y, v.z}; }

// Every edge, by vertex position, is walked once in each direction: a closed surface with one
// winding throughout.
void expectClosed(const Surface& s)
{
    std::map<std::pair<Key, Key>, int> directed;
    for (int32_t t = 0; t < s.count; t += 3)
        for (int32_t e = 0; e < 3; ++e)
            ++directed[{key(vertexPosition(s, t + e)), key(vertexPosition(s, t + (e + 1) % 3))}];
    // A directed edge counts as open when it occurs other than once, or when its reverse does not
    // occur exactly once.
    int open = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) == 0
            || directed.at({edge.second, edge.first}) != 1)
            ++open;
    EXPECT_EQ(open, 0) << "of " << directed.size() << " directed edges";
}

TEST(CubeGridTest, OneBallMakesAClosedSphereFacingOutwards)
{
    CubeGrid grid;
    grid.layout(16.0f);
    // A size of 16 still has 56 cells: 57³ points and 56³ cubes.
    EXPECT_EQ(grid.cells, 56);
    EXPECT_EQ(grid.gridPointCount, 185193);
    EXPECT_EQ(grid.cubeCount, 175616);
    EXPECT_EQ(grid.vertexCapacity, 6666948);
    grid.addBall(Vec3(0, 0, 0), 2.0f, 4.0f);
    // The centre point takes the inner formula at d = 0, giving exactly s, and its gradient stays
    // zero.
    EXPECT_EQ(grid.value(28, 28, 28), 2.0f);
    EXPECT_EQ(grid.gradient(28, 28, 28).x, 0.0f);

    const Surface s = polygonise(grid, 1.0f, 100000);
    ASSERT_GT(s.count, 300);
    EXPECT_EQ(grid.vertexCount, s.count);
    EXPECT_EQ(grid.triangleCount * 3, s.count);
    expectClosed(s);
    // At iso 1 the falloff 3·(1 − d/4)² is 1 at d = 4 − 4/√3.
    const float expected = 4.0f - 4.0f / std::sqrt(3.0f);
    // Vertices must lie within a tenth of a cell, about 0.029, of the radius 4 − 4/√3 ≈ 1.69.
    const float cell = 16.0f / 56.0f;
    // Counts triangles whose face normal, or whose first vertex normal, does not point away from
    // the origin.
    int inward = 0;
    for (int32_t t = 0; t < s.count; t += 3) {
        const Vec3 a = vertexPosition(s, t), b = vertexPosition(s, t + 1), c = vertexPosition(s, t + 2);
        for (const Vec3& p : {a, b, c})
            EXPECT_NEAR(length(p), expected, 0.1f * cell);
        const Vec3 centre = (a + b + c) * (1.0f / 3);
        // The gradient D·r/d² points away from the ball; the emitted winding faces that way.
        inward += dot(cross(b - a, c - a), centre) <= 0 || dot(vertexNormal(s, t), a) <= 0;
    }
    EXPECT_EQ(inward, 0);
}

TEST(CubeGridTest, CapacityEndsTheSurfaceAtAWholeTriangle)
{
    CubeGrid grid;
    grid.layout(16.0f);
    grid.addBall(Vec3(0.3f, -0.2f, 0.1f), 2.0f, 4.0f);
    const Surface whole = polygonise(grid, 1.0f, 100000);
    const int32_t total = whole.count;
    ASSERT_GT(total, 30);
    // A triangle is written only while vertexCount + 3 < capacity.
    const struct {
        // Worked from that rule: capacity 9 stops at 6 because 6 + 3 is not below 9, and 10
        // reaches 9. A capacity equal to the total drops the last triangle, and one more than the
        // total takes everything.
        int32_t capacity, vertices;
    } cases[] = {
        {0, 0}, {1, 0}, {3, 0}, {4, 3}, {9, 6}, {10, 9}, {13, 12},
        {total, total - 3}, {total + 1, total}, {total + 100, total},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity));
        const Surface part = polygonise(grid, 1.0f, c.capacity);
        EXPECT_EQ(part.count, c.vertices);
        EXPECT_EQ(grid.triangleCount * 3, c.vertices);
        // Each cut-short surface must match the start of the whole one, because the pass stops
        // rather than skipping triangles.
        EXPECT_TRUE(std::equal(part.vertices.begin(), part.vertices.end(), whole.vertices.begin()))
            << "the surface up to where it stops";
    }
}

TEST(CubeGridTest, BadBallsAreIgnoredAndNeverPoisonTheField)
{
    // A radius of 1e30 squares past FLT_MAX. A centre 1e-20 from the origin point makes d² =
    // 1e-40, so r/d² = 3e40 overflows; that point's value still rises, yet every gradient must
    // stay finite.
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        const char* name;
        Vec3 centre;
        float strength, radius;
        bool adds;
    } cases[] = {
        {"NaN centre", {nan, 0, 0}, 2, 3, false},
        {"infinite centre", {0, -inf, 0}, 2, 3, false},
        {"zero radius", {0, 0, 0}, 2, 0, false},
        {"negative radius", {0, 0, 0}, 2, -3, false},
        {"NaN radius", {0, 0, 0}, 2, nan, false},
        {"radius whose square overflows", {0, 0, 0}, 2, 1e30f, false},
        {"NaN strength", {0, 0, 0}, nan, 3, false},
        {"huge radius", {0, 0, 0}, 2, 1e6f, true},
        {"far outside", {1e20f, 0, 0}, 2, 3, false},
        {"centre a hair off a point", {1e-20f, 0, 0}, 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CubeGrid grid;
        grid.layout(16.0f);
        // This ball, about 1.12 from the centre point, gives that point a nonzero value, so any
        // change made by the bad ball shows there.
        grid.addBall(Vec3(1.0f, 0.5f, 0.0f), 2.0f, 3.0f);
        const float before = grid.value(28, 28, 28);
        grid.addBall(c.centre, c.strength, c.radius);
        EXPECT_EQ(grid.value(28, 28, 28) != before, c.adds);
        bool finite = true;
        // Every value and gradient over all 57³ points must stay finite, and so must every vertex
        // written.
        for (int i = 0; i <= 56; ++i)
            for (int j = 0; j <= 56; ++j)
                for (int k = 0; k <= 56; ++k) {
                    const Vec3 g = grid.gradient(i, j, k);
                    finite = finite && std::isfinite(grid.value(i, j, k)) && std::isfinite(g.x)
                             && std::isfinite(g.y) && std::isfinite(g.z);
                }
        EXPECT_TRUE(finite);
        const Surface s = polygonise(grid, 1.0f, 200000);
        EXPECT_TRUE(std::all_of(s.vertices.begin(), s.vertices.end(),
                                [](float x) { return std::isfinite(x); }));
    }
    // A decay that is not a number clears instead of poisoning.
    CubeGrid grid;
    grid.layout(16.0f);
    grid.addBall(Vec3(0, 0, 0), 2.0f, 3.0f);
    grid.scale(std::nanf(""));
    EXPECT_EQ(grid.value(28, 28, 28), 0.0f);
    EXPECT_EQ(polygonise(grid, 1.0f, 1000).count, 0);
}

// Builds one frame of balls whose centre coordinates are spread · rng.next(), with strength 1.75 +
// 0.75 · rng.next() and radius 2.75 + 0.75 · rng.next().
MetaFrame scattered(Rng& rng, int balls, float spread, float decay)
{
    MetaFrame frame;
    frame.decay = decay;
    for (int b = 0; b < balls; ++b)
        frame.balls.push_back({Vec3(spread * rng.next(), spread * rng.next(), spread * rng.next()),
                               1.75f + 0.75f * rng.next(), 2.75f + 0.75f * rng.next()});
    return frame;
}

// A named run of frames on one grid size and iso level. The frames are replayed in order on one
// CubeGrid and one reference, so decay carries from frame to frame.
struct FrameSet {
    const char* name;
    float size, iso;
    std::vector<MetaFrame> frames;
};

std::vector<FrameSet> frameSets()
{
    std::vector<FrameSet> sets;
    for (uint32_t seed : {7u, 1234u, 99991u}) {
        Rng rng(seed);
        sets.push_back({"random balls", 16.0f, 1.0f, {scattered(rng, 24, 5.0f, 0.0f)}});
    }
    {
        // Centres on faces, edges and corners of the grid and beyond it, some reaching in.
        FrameSet border{"at and beyond the border", 16.0f, 1.0f, {MetaFrame()}};
        for (float x : {-8.0f, 0.0f, 8.0f})
            for (float y : {-8.0f, 8.0f, 9.5f})
                border.frames[0].balls.push_back({Vec3(x, y, 0.5f * x), 2.0f, 3.0f});
        // The ball at x = 11 reaches 0.2 past the +8 face. The one at z = −12 stops 0.5 short of
        // the −8 face: its z box ends at ceil(−1.75) + 1 = 0, so the ball is dropped whole.
        border.frames[0].balls.push_back({Vec3(11.0f, 0.0f, 0.0f), 2.5f, 3.2f});
        border.frames[0].balls.push_back({Vec3(0.0f, 0.0f, -12.0f), 2.5f, 3.5f});
        border.frames[0].balls.push_back({Vec3(0.0f, 0.0f, 0.0f), 2.0f, 30.0f}); // past every face
        sets.push_back(border);
    }
    {
        // Balls on top of each other, and the centre exactly on lattice points.
        FrameSet heap{"overlapping", 16.0f, 1.0f, {MetaFrame()}};
        Rng rng(42u);
        for (int b = 0; b < 16; ++b)
            heap.frames[0].balls.push_back({Vec3(0.3f * rng.next(), 0.3f * rng.next(), 0.0f), 1.0f, 3.0f});
        // This x is three cells right of the origin, given cells of 16/56.
        heap.frames[0].balls.push_back({Vec3(16.0f / 56 * 3, 0.0f, 0.0f), 1.0f, 2.0f});
        heap.frames[0].balls.push_back({Vec3(0.0f, 0.0f, 0.0f), -0.5f, 1.5f}); // one carving in
        sets.push_back(heap);
    }
    {
        // So strong that the iso level is crossed between a ball's last points and the first it
        // leaves untouched.
        FrameSet strong{"strong balls", 16.0f, 1.0f, {MetaFrame()}};
        // With strength 4000 the value near r is still far above iso: at d = 1.4 the outer formula
        // gives 1.5 · 4000 · (1 − 1.4/1.5)² ≈ 26.7.
        for (float x : {-3.1f, 0.2f, 4.05f})
            strong.frames[0].balls.push_back({Vec3(x, 0.37f * x, -0.5f * x), 4000.0f, 1.5f});
        sets.push_back(strong);
    }
    {
        FrameSet decayed{"decayed by 0.7 between frames", 16.0f, 1.0f, {}};
        Rng rng(5u);
        for (int f = 0; f < 5; ++f)
            decayed.frames.push_back(scattered(rng, 12, 4.0f + float(f), f == 0 ? 0.0f : 0.7f));
        sets.push_back(decayed);
    }
    {
        // A grid of size 1 has cells of 1/56, so this set tries layout and falloff at another
        // scale and at iso 0.5.
        FrameSet small{"unit grid, iso 0.5", 1.0f, 0.5f, {}};
        Rng rng(11u);
        MetaFrame frame;
        for (int b = 0; b < 10; ++b)
            frame.balls.push_back({Vec3(0.4f * rng.next(), 0.4f * rng.next(), 0.4f * rng.next()),
                                   1.0f, 0.15f + 0.05f * rng.next()});
        small.frames.push_back(frame);
        sets.push_back(small);
    }
    std::vector<MetaFrame> replay = metaFrames();
    // Replays the benchmark's own balls and decays for its first six frames.
    replay.resize(6);
    sets.push_back({"the benchmark's first frames", 16.0f, 1.0f, replay});
    return sets;
}

// |a − b| within 1e-5 of the larger of 1 and |a|, per component.
bool near(const Vec3& a, const Vec3& b)
{
    // The tolerance grows with the first argument's length: a vector 8 long may differ by 8e-5 per
    // component.
    const float tolerance = 1e-5f * std::max(1.0f, length(a));
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance
           && std::fabs(a.z - b.z) <= tolerance;
}

TEST(CubeGridTest, MatchesThePlainTranscription)
{
    // Each buffer holds 400000 vertices on the heap. The check count + 3 < capacity below shows
    // that no frame was cut short by this limit.
    const int32_t capacity = 400000;
    std::unique_ptr<float[]> fast(new float[size_t(capacity) * 6]);
    std::unique_ptr<float[]> plain(new float[size_t(capacity) * 6]);
    for (const FrameSet& set : frameSets()) {
        SCOPED_TRACE(set.name);
        CubeGrid grid;
        grid.layout(set.size);
        cubegridreference::ReferenceGrid reference(set.size);
        for (size_t f = 0; f < set.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const MetaFrame& frame = set.frames[f];
            // Decay comes before the frame's balls, in the same order on both grids, because the
            // bitwise field check below needs identical operations.
            grid.scale(frame.decay);
            reference.scale(frame.decay);
            for (const MetaBall& b : frame.balls) {
                grid.addBall(b.centre, b.strength, b.radius);
                reference.addBall(b.centre, b.strength, b.radius);
            }
            int mismatches = 0;
            for (int i = 0; i <= 56; ++i)
                for (int j = 0; j <= 56; ++j)
                    for (int k = 0; k <= 56; ++k) {
                        const cubegridreference::GridPoint& p = reference.point(i, j, k);
                        const Vec3 g = grid.gradient(i, j, k);
                        mismatches += grid.value(i, j, k) != p.value || g.x != p.gradient.x
                                      || g.y != p.gradient.y || g.z != p.gradient.z;
                    }
            // The fields must match exactly at all 57³ points. Vertex counts must then be equal,
            // while vertices need only agree within near's tolerance.
            ASSERT_EQ(mismatches, 0) << "the fields agree to the bit";

            const int32_t count = grid.polygoniseInto(set.iso, fast.get(), capacity);
            ASSERT_EQ(count, reference.polygonise(set.iso, plain.get(), capacity));
            ASSERT_LT(count + 3, capacity) << "the whole surface";
            ASSERT_GT(count, 0);
            int far = 0;
            for (int32_t v = 0; v < count; ++v) {
                const float* a = fast.get() + size_t(v) * 6;
                const float* b = plain.get() + size_t(v) * 6;
                far += !near(Vec3(b[0], b[1], b[2]), Vec3(a[0], a[1], a[2]))
                       || !near(Vec3(b[3], b[4], b[5]), Vec3(a[3], a[4], a[5]));
            }
            EXPECT_EQ(far, 0) << "of " << count << " vertices";
        }
    }
}

} // namespace
