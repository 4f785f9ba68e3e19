// The town's placements without a context: the matrix of a scene item (heading, pitch, bank and
// position at time 0) against rotations worked out independently, and which items of a real
// scene text place a building.
#include "parts/Town.h"

#include "scene/lwsc/LightwaveSceneFixtures.h"
#include "effects/EffectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct V3 {
    double x, y, z;
};

// Right-handed rotation of v about a unit axis (Rodrigues), the textbook way.
V3 rotate(V3 axis, double angle, V3 v)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    const V3 k{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    return {v.x * c + k.x * s + axis.x * d * (1 - c), v.y * c + k.y * s + axis.y * d * (1 - c),
            v.z * c + k.z * s + axis.z * d * (1 - c)};
}

// LightWave's order: bank about +Z first, then pitch about +X, then heading about +Y; a positive
// heading turns +Z towards +X, a positive pitch turns +Z down.
V3 orient(double heading, double pitch, double bank, V3 v)
{
    return rotate({0, 1, 0}, heading, rotate({1, 0, 0}, pitch, rotate({0, 0, 1}, bank, v)));
}

SceneItem itemAt(float x, float y, float z, float h, float p, float b)
{
    SceneItem item;
    const float values[6] = {x, y, z, h, p, b};
    for (int i = 0; i < 6; ++i)
        item.channels[i] = keyedEnvelope({{0.0f, values[i]}});
    item.channelCount = 6;
    return item;
}

} // namespace

TEST(TownTest, PlacementMatrixTurnsAndMovesLikeTheSceneItem)
{
    const double quarter = 1.5707963267948966;
    const struct {
        const char* name;
        float x, y, z, h, p, b;
    } cases[] = {
        {"rest", 0, 0, 0, 0, 0, 0},
        {"moved only", 12.5f, -3, 140, 0, 0, 0},
        {"heading a quarter", 0, 0, 0, float(quarter), 0, 0},
        {"pitch a quarter", 0, 0, 0, 0, float(quarter), 0},
        {"bank a quarter", 0, 0, 0, 0, 0, float(quarter)},
        {"all three", 31, 0.5f, 150, 0.7f, -0.3f, 0.45f},
        {"negative heading, far out", -80, 2, 60, -2.6f, 0.1f, -1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float m[16];
        placementMatrix(itemAt(c.x, c.y, c.z, c.h, c.p, c.b), m);
        const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int column = 0; column < 3; ++column) {
            const V3 e = orient(c.h, c.p, c.b, axes[column]);
            EXPECT_NEAR(m[column], e.x, 1e-5);
            EXPECT_NEAR(m[4 + column], e.y, 1e-5);
            EXPECT_NEAR(m[8 + column], e.z, 1e-5);
        }
        EXPECT_FLOAT_EQ(m[3], c.x);
        EXPECT_FLOAT_EQ(m[7], c.y);
        EXPECT_FLOAT_EQ(m[11], c.z);
        EXPECT_EQ(m[12], 0.0f);
        EXPECT_EQ(m[13], 0.0f);
        EXPECT_EQ(m[14], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
    }

    // Heading a quarter, spelled out: the building's front (+Z) faces +X.
    float m[16];
    placementMatrix(itemAt(0, 0, 0, float(quarter), 0, 0), m);
    EXPECT_NEAR(m[0 * 4 + 2], 1.0f, 1e-6);
    EXPECT_NEAR(m[2 * 4 + 0], -1.0f, 1e-6);
}

TEST(TownTest, PlacementIsTakenAtTimeZeroAndMissingChannelsRest)
{
    SceneItem item;
    item.channels[0] = keyedEnvelope({{0.0f, 4.0f}, {10.0f, 40.0f}});
    item.channels[3] = keyedEnvelope({{-5.0f, -1.0f}, {5.0f, 1.0f}}); // 0 at time 0
    float m[16];
    placementMatrix(item, m);
    const float expected[16] = {1, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6) << "element " << i;
}

TEST(TownTest, OnlyLayerOneOfAMatchingObjectPlacesABuilding)
{
    using namespace lwsc;
    auto object = [](const char* layer, const char* id, const char* file, const char* x) {
        return std::string("LoadObjectLayer ") + layer + " " + id + " Objects/Town/" + file
               + "\nObjectMotion\n" + stillMotion(x, "0", "0") + "\n";
    };
    const std::string text = scene(object("1", "10000000", "Building1.lwo", "1")
                                   + object("2", "10000001", "Building1.lwo", "2")
                                   + object("1", "10000002", "Building2.lwo", "3")
                                   + object("1", "10000003", "Building12.lwo", "4")
                                   + object("3", "10000004", "Building12.lwo", "5")
                                   + object("1", "10000005", "building1.lwo", "6")
                                   + "AddNullObject 10000006 Building1Marker\nObjectMotion\n"
                                   + stillMotion("7", "0", "0") + "\n"
                                   + object("1", "10000007", "Building1.lwo", "8"));
    Ref<LightwaveSceneLoader> loader = new LightwaveSceneLoader(100.0f);
    ASSERT_TRUE(loader->openFromText(text.data(), text.size(), "town.lws"));

    const struct {
        const char* name;
        std::vector<float> xs; // the placements' x, in item order
    } cases[] = {
        // Building12 contains "Building1"; its layer 3 and layer 2 of Building1 place nothing;
        // the match is case-sensitive; a null's name is not a layer-1 object.
        {"Building1", {1, 4, 8}},
        {"Building2", {3}},
        {"Building12", {4}},
        {"Building3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Placement> placements = collectPlacements(c.name, loader->getItems());
        ASSERT_EQ(placements.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_FLOAT_EQ(placements[i].matrix[3], c.xs[i]) << "placement " << i;
    }
}
