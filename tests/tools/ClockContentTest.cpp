// The clock's generated content as the part reads it -- the scene file through the scene loader
// at the parts' time scale, the cache through the engine's preamble and the part's six blocks,
// the tower through the mesh loader -- checked where a fault would show: a layer the part cannot
// find or parent, a tube growing outside its wave or through the stone, a burst off the dials,
// a voxel grid or switch outside what the part can draw.
#include "ClockMeshes.h"
#include "ClockScene.h"
#include "core/Stream.h"
#include "core/Vec3.h"
#include "post/CachePreamble.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Envelope.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

using namespace tools;

namespace {

class ClockContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        loader = std::make_unique<LightwaveSceneLoader>(sceneTimeScale);
        loader->open(sceneFilePath(CONTENT_DATA, "clockscene"));
        InputStream in;
        cacheRead = in.open(cacheFilePath(CONTENT_DATA, "clockscene")) && preamble.read(in)
            && in.readFloat(uvwScale[0]) && in.readFloat(uvwScale[1])
            && in.readFloat(uvwScale[2]);
        for (Ref<Envelope>& e : blocks) {
            e = new Envelope();
            cacheRead = cacheRead && e->read(in);
        }
        cacheLeft = in.remaining();
    }
    static void TearDownTestSuite() { loader.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(loader->getItems().empty()) << "clockscene.lwz did not load";
    }

    static std::vector<const SceneItem*> named(const std::string& prefix)
    {
        std::vector<const SceneItem*> found;
        for (const SceneItem& item : loader->getItems())
            if (item.name.rfind(prefix, 0) == 0)
                found.push_back(&item);
        return found;
    }

    static std::unique_ptr<LightwaveSceneLoader> loader;
    static CachePreamble preamble;
    static bool cacheRead;
    static size_t cacheLeft;
    static float uvwScale[3];
    // voxel size, voxel switch, d1, d2, d3
    static Ref<Envelope> blocks[5];
};

std::unique_ptr<LightwaveSceneLoader> ClockContentTest::loader;
CachePreamble ClockContentTest::preamble;
bool ClockContentTest::cacheRead = false;
size_t ClockContentTest::cacheLeft = 0;
float ClockContentTest::uvwScale[3];
Ref<Envelope> ClockContentTest::blocks[5];

} // namespace

TEST_F(ClockContentTest, TheSceneFileHoldsWhatThePartLooksUp)
{
    const std::vector<SceneItem>& items = loader->getItems();
    const size_t cameras = std::size(clockpart::cuts) + 1;
    for (size_t k = 0; k < cameras; ++k)
        EXPECT_EQ(items[k].itemKind, ItemCamera) << "item " << k;
    EXPECT_EQ(size_t(std::count_if(items.begin(), items.end(),
                                   [](const SceneItem& i) { return i.itemKind == ItemCamera; })),
              cameras);

    const std::vector<const SceneItem*> parents = named("ClockParent");
    ASSERT_EQ(parents.size(), 1u);
    // Eight layers of the tower, in order, each under ClockParent at the identity.
    std::vector<const SceneItem*> layers;
    for (const SceneItem& item : items)
        if (item.name.find("clock") != std::string::npos)
            layers.push_back(&item);
    ASSERT_EQ(layers.size(), 8u);
    for (size_t k = 0; k < layers.size(); ++k) {
        SCOPED_TRACE(layers[k]->name);
        EXPECT_EQ(layers[k]->itemKind, ItemObjectLayer);
        EXPECT_EQ(layers[k]->layer, int32_t(k) + 1);
        EXPECT_EQ(layers[k]->parentItem, parents[0]);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(layers[k]->channels[c] ? layers[k]->channels[c]->evaluate(200) : 0, 0);
    }
}

// Every path keyed on its seven channels, its window (the x channel's first to last key) inside
// its wave's beats and long enough to see it grow; wave 3 rides ClockParent, the others do not.
TEST_F(ClockContentTest, EachWavesPathsGrowWithinTheWave)
{
    for (int w = 0; w < 3; ++w) {
        const clockpart::Wave& wave = clockpart::waves[w];
        const std::vector<const SceneItem*> paths = named(wave.prefix);
        ASSERT_GE(paths.size(), 4u) << wave.prefix;
        ASSERT_LE(paths.size(), 8u) << wave.prefix;
        for (size_t k = 0; k < paths.size(); ++k) {
            const SceneItem& p = *paths[k];
            SCOPED_TRACE(p.name);
            EXPECT_EQ(p.name, wave.prefix + std::to_string(k + 1));
            EXPECT_EQ(p.itemKind, ItemNullObject);
            for (int c = 0; c < 7; ++c)
                ASSERT_TRUE(p.channels[c] && p.channels[c]->getKeyCount() >= 2) << "channel " << c;
            const float from = p.channels[0]->getFirstKey()->time;
            const float to = p.channels[0]->getLastKey()->time;
            EXPECT_GE(from, wave.from - 1e-3f);
            EXPECT_LE(to, wave.to + 1e-3f);
            EXPECT_GE(to - from, 6.0f);
            EXPECT_EQ(p.parentItem != nullptr, w == 2);
        }
    }
}

// The tubes keep clear of the stone: at every moment of its window a path's centre lies outside
// the tower's reach (over the heights the tube's radius spans) by 0.3 m plus the tube's radius,
// and wave 3 by the part's wobble too. The mesh itself stays within that reach.
TEST_F(ClockContentTest, TheTubesStayClearOfTheStone)
{
    int faults = 0;
    for (int w = 0; w < 3; ++w)
        for (const SceneItem* p : named(clockpart::waves[w].prefix)) {
            const float from = p->channels[0]->getFirstKey()->time;
            const float to = p->channels[0]->getLastKey()->time;
            const float wobble = w == 2 ? 0.2f : 0.0f;
            for (float t = from; t <= to; t += 0.05f) {
                const float radius = clockpart::tubeRadius * p->channels[6]->evaluate(t);
                const float x = p->channels[0]->evaluate(t), y = p->channels[1]->evaluate(t),
                            z = p->channels[2]->evaluate(t);
                const float room = 0.3f + radius + wobble;
                float reach = 0;
                for (float dy = -room; dy <= room; dy += 0.05f)
                    reach = std::max(reach, clocktower::reach(y + dy));
                const float away = std::max(std::fabs(x), std::fabs(z)) - reach;
                if (reach > 0 && away < room && ++faults <= 5)
                    ADD_FAILURE() << p->name << " at beat " << t << " (" << x << ", " << y
                                  << ", " << z << ") is " << away << " m from the stone";
            }
        }
    EXPECT_EQ(faults, 0);

    RAWMeshLoader meshes;
    const Ref<SoftwareMesh> mesh
        = meshes.loadSoftware(std::string(CONTENT_DATA) + "/models/clock.rmzh");
    ASSERT_TRUE(mesh);
    int outside = 0;
    for (const SoftwareVertex& v : mesh->vertices)
        if (std::max(std::fabs(v.position[0]), std::fabs(v.position[2]))
                > clocktower::reach(v.position[1]) + 1e-3f
            && ++outside <= 5)
            ADD_FAILURE() << "the tower reaches past its profile at (" << v.position[0] << ", "
                          << v.position[1] << ", " << v.position[2] << ")";
}

// The bursts stand at the dials' centres: each dial's plate (the last range, facing out) has
// its centre at 13.4 m and 4.2 m out; and the dissolving range at its finest grid stays within
// the cubes the part can afford.
TEST_F(ClockContentTest, TheDialsAreWhereTheBurstsAre)
{
    RAWMeshLoader meshes;
    const Ref<SoftwareMesh> mesh
        = meshes.loadSoftware(std::string(CONTENT_DATA) + "/models/clock.rmzh");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->bins.size(), 8u);
    const DrawRange& stage = mesh->bins[7];
    const float dials[4][3] = {{4.2f, 13.4f, 0}, {-4.2f, 13.4f, 0}, {0, 13.4f, 4.2f},
                               {0, 13.4f, -4.2f}};
    for (const auto& d : dials) {
        // The plate's points in the dial's plane: their middle is the dial's centre.
        const int axis = d[0] != 0 ? 0 : 2;
        double sum[3] = {0, 0, 0};
        int count = 0;
        for (const SoftwareVertex& v : mesh->vertices)
            if (std::fabs(v.position[axis] - d[axis]) < 1e-3f)
                for (int c = 0; c < 3; ++c)
                    sum[c] += v.position[c], count += c == 0;
        ASSERT_GT(count, 0) << d[0] << ", " << d[2];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sum[c] / count, d[c], 0.02) << d[0] << ", " << d[2] << " axis " << c;
    }
    double area = 0;
    for (int32_t i = stage.firstIndex / 3; i < (stage.firstIndex + stage.indexCount) / 3; ++i) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float* v = mesh->vertices[mesh->triangles[size_t(i)].indices[k]].position;
            p[k] = Vec3(v[0], v[1], v[2]);
        }
        const Vec3 n = cross(p[1] - p[0], p[2] - p[0]);
        area += 0.5 * std::sqrt(double(dot(n, n)));
    }
    EXPECT_LE(area * clockpart::finestCells * clockpart::finestCells, 18000.0);
}

TEST_F(ClockContentTest, TheCacheHoldsThePreambleAndTheSixBlocks)
{
    ASSERT_TRUE(cacheRead);
    EXPECT_EQ(cacheLeft, 0u) << "bytes after the last distortion envelope";
    EXPECT_EQ(preamble.blitEngine->flags[BlitEngine::FlagGlow], 1);
    for (float s : uvwScale)
        EXPECT_GT(s, 0.0f);
    const Ref<Envelope> select = preamble.cameraSelect;
    for (size_t k = 0; k < std::size(clockpart::cuts); ++k) {
        EXPECT_EQ(int(std::floor(select->evaluate(clockpart::cuts[k] - 0.01f))), int(k));
        EXPECT_EQ(int(std::floor(select->evaluate(clockpart::cuts[k]))), int(k) + 1);
    }
    const Ref<Envelope>& size = blocks[0];
    const Ref<Envelope>& voxels = blocks[1];
    bool cubes = false;
    for (float t = clockpart::firstBeat; t <= clockpart::lastBeat; t += 0.125f) {
        EXPECT_GE(size->evaluate(t), clockpart::coarsestCells) << t;
        EXPECT_LE(size->evaluate(t), clockpart::finestCells) << t;
        cubes = cubes || voxels->evaluate(t) > 0.5f;
        EXPECT_GT(preamble.exposure->evaluate(t), 0.5f) << t;
        EXPECT_GE(blocks[2]->evaluate(t), 0.0f) << t; // strength
        EXPECT_LE(blocks[2]->evaluate(t), 0.02f) << t;
        EXPECT_GE(blocks[4]->evaluate(t), 1.0f) << t; // tiling
    }
    EXPECT_TRUE(cubes);
    // The switch flips on the music: only on whole or half beats.
    const float switches[][2] = {{187.9f, 0}, {188.1f, 1}, {204.1f, 1}, {211.9f, 1}, {212.1f, 0}};
    for (const auto& s : switches)
        EXPECT_EQ(voxels->evaluate(s[0]) > 0.5f, s[1] > 0.5f) << s[0];
    // The bursts flash and jolt the picture.
    for (float b : {180.0f, 188.0f, 196.0f}) {
        EXPECT_GT(preamble.exposure->evaluate(b), 1.3f) << b;
        EXPECT_GT(blocks[2]->evaluate(b), 0.005f) << b;
    }
}
