// The worm's rings: nothing below two rings, the ring count and spacing clamped by the worm's
// length, rings on the path behind the head, the head taper from half to full size over four
// rings, and triangles facing the way the normals say.
#include "effects/EffectFixtures.h"
#include "effects/Tube.h"
#include "effects/Worm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

Vec3 at(const std::vector<float>& v, uint32_t vertex, int offset = 0)
{
    const float* p = v.data() + size_t(vertex) * tubeFloatsPerVertex + offset;
    return {p[0], p[1], p[2]};
}

// A circle profile of radius `radius`: every ring point sits taper·radius from its ring centre.
Worm* makeWorm(std::function<Vec3(float)> path, float radius, int sides, uint32_t ringsPerUnit,
               float length)
{
    Worm* worm = new Worm;
    worm->setShape(1, 1, 4, 2, 2, 2, radius);
    worm->sides = sides;
    worm->ringsPerUnit = ringsPerUnit;
    worm->path = new FunctionWormPath(std::move(path));
    worm->layout(length);
    return worm;
}

} // namespace

TEST(WormTest, IntroWormCapacities)
{
    Ref<Worm> worm(new Worm);
    worm->setShape(1, 1, 1, 1, 1, 1, 0.025f);
    worm->sides = 16;
    worm->ringsPerUnit = 12;
    ASSERT_TRUE(worm->layout(8));
    EXPECT_EQ(worm->maxRings, 96);
    EXPECT_EQ(worm->vertexCapacity(), 1570);
    EXPECT_EQ(worm->indexCapacity(), 9267);
    worm->setShape(1, 1, 1, 1, 1, 1, 0);
    EXPECT_EQ(worm->shape.scale, 0.0001f);
    Ref<Worm> stub(new Worm);
    EXPECT_FALSE(stub->layout(0.25f)) << "one ring cannot make a tube";
}

TEST(WormTest, RingCountFollowsTheVisibleLength)
{
    const struct { const char* name; float visible; int32_t rings; } cases[] = {
        {"nothing visible", 0, 0},
        {"below one ring", 0.2f, 0},
        {"exactly one ring", 0.25f, 0},
        {"two rings", 0.5f, 2},
        {"most of it", 1.9f, 7},
        {"more than the worm", 50, 8},
        {"negative", -1, 0},
    };
    for (const auto& c : cases) {
        Ref<Worm> worm(makeWorm([](float t) { return Vec3(t, 0, 0); }, 0.1f, 8, 4, 2));
        std::vector<float> vertices(size_t(worm->vertexCapacity()) * tubeFloatsPerVertex, -7.0f);
        std::vector<uint32_t> indices = {42};
        const int32_t rings = worm->writeRings(c.visible, 3, vertices.data(), indices);
        EXPECT_EQ(rings, c.rings) << c.name;
        if (rings == 0) {
            EXPECT_EQ(vertices.front(), -7.0f) << c.name << ": nothing written";
            EXPECT_EQ(indices.size(), 1u) << c.name;
            continue;
        }
        EXPECT_EQ(indices.size(), size_t(6 * rings * 8)) << c.name;
        // Ring i sits i spacings behind the head.
        const float spacing = std::min(c.visible, 2.0f) / float(rings);
        for (int32_t i = 0; i < rings; ++i) {
            Vec3 sum;
            for (uint32_t j = 0; j < 7; ++j) // the last profile point repeats the first
                sum += at(vertices, uint32_t(8 * i) + j);
            EXPECT_NEAR(sum.x / 7, 3 - float(i) * spacing, 1e-4f) << c.name << " ring " << i;
        }
    }
}

TEST(WormTest, HeadTaperAndFacing)
{
    const auto path = [](float t) { return Vec3(std::cos(t), 0.5f * t, std::sin(t)); };
    Ref<Worm> worm(makeWorm(path, 0.2f, 9, 8, 3));
    std::vector<float> vertices(size_t(worm->vertexCapacity()) * tubeFloatsPerVertex);
    std::vector<uint32_t> indices;
    const int32_t rings = worm->writeRings(3, 5, vertices.data(), indices);
    ASSERT_EQ(rings, 24);
    const float taper[] = {0.5f, 0.625f, 0.75f, 0.875f, 1, 1, 1};
    for (int32_t i = 0; i < 7; ++i) {
        const Vec3 centre = path(5 - float(i) * 0.125f);
        for (uint32_t j = 0; j < 9; ++j) {
            const Vec3 offset = at(vertices, uint32_t(9 * i) + j) - centre;
            ASSERT_NEAR(length(offset), 0.2f * taper[i], 1e-4f) << "ring " << i << " point " << j;
            ASSERT_GT(dot(offset, at(vertices, uint32_t(9 * i) + j, 3)), 0) << "ring " << i;
        }
    }
    for (size_t n = 0; n < indices.size(); n += 3) {
        const Vec3 a = at(vertices, indices[n]), b = at(vertices, indices[n + 1]);
        const Vec3 face = cross(b - a, at(vertices, indices[n + 2]) - a);
        if (lengthSquared(face) < 1e-14f)
            continue; // the seam's quad: the profile's last point repeats its first
        ASSERT_GT(dot(face, at(vertices, indices[n], 3)), 0)
            << "triangle " << n / 3 << " faces inward";
    }
    // The head cap faces forward along the path.
    const Vec3 forward = path(5.01f) - path(5);
    const Vec3 headCapNormal = at(vertices, uint32_t(rings * 9), 3);
    EXPECT_GT(dot(headCapNormal, forward), 0);
}
