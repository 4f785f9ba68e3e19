// The metaballs' generated content as the part reads it -- the scene file through the scene
// loader at the parts' time scale, the cache through the engine's preamble and the part's own
// three blocks -- checked where a fault would show on screen: a ball whose field reaches past
// the grid's faces (the surface cut open), a ball on at a size the part's pulse takes below
// zero, copper cutting into the fountain, a house or a lamp, a camera inside a wall or inside
// the blob, a shot that loses the blob.
#include "ContentShots.h"
#include "MetaScene.h"
#include "core/Stream.h"
#include "post/CachePreamble.h"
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

Vec3 positionAt(const SceneItem& item, float t)
{
    return {item.channels[0]->evaluate(t), item.channels[1]->evaluate(t),
            item.channels[2]->evaluate(t)};
}

// A ball at one moment as the part adds it: its centre, its x scale (0 or less: off).
struct BallAt {
    Vec3 centre;
    float scale;
};

class MetaContentTest : public ::testing::Test {
protected:
    // The scene file, the cache's blocks and the town, read once.
    static void SetUpTestSuite()
    {
        loader = std::make_unique<LightwaveSceneLoader>(sceneTimeScale);
        if (!loader->open(sceneFilePath(CONTENT_DATA, "metascene")))
            return;
        for (const SceneItem& item : loader->getItems())
            if (item.name.rfind("MetaBall", 0) == 0)
                balls.push_back(&item);
        InputStream in;
        cacheRead = in.open(cacheFilePath(CONTENT_DATA, "metascene")) && preamble.read(in)
            && in.readFloat(uvwScale[0]) && in.readFloat(uvwScale[1])
            && in.readFloat(uvwScale[2]) && in.readFloat(strength) && in.readFloat(radius)
            && decay->read(in);
        cacheLeft = in.remaining();
        town = builtTownHeights();
    }
    static void TearDownTestSuite()
    {
        loader.reset();
        town.reset();
        balls.clear();
    }

    void SetUp() override
    {
        ASSERT_FALSE(loader->getItems().empty()) << "metascene.lwz did not load";
        ASSERT_TRUE(town) << "the town mesh did not load";
    }

    static const SceneItem* item(const std::string& name)
    {
        const int32_t index = loader->findItem(name);
        return index < 0 ? nullptr : &loader->getItems()[size_t(index)];
    }
    static std::vector<BallAt> ballsAt(float t)
    {
        std::vector<BallAt> at;
        for (const SceneItem* b : balls)
            at.push_back({positionAt(*b, t), b->channels[6]->evaluate(t)});
        return at;
    }
    // The summed field at a point with every ball at its largest size (x scale + 0.2, the most
    // the part's pulse adds), kept up from frame to frame by the decay as if the balls stood
    // still: no frame's field is larger there.
    static float largestField(const std::vector<BallAt>& at, Vec3 p, float t)
    {
        float sum = 0;
        for (const BallAt& b : at) {
            if (!(b.scale > 0))
                continue;
            const float v = b.scale + meta::sizeSwing, s = strength * v, r = radius * v;
            const Vec3 d = p - b.centre;
            const float d2 = dot(d, d);
            if (d2 >= r * r)
                continue;
            const float q = std::sqrt(d2) / r;
            sum += q < 1.0f / 3 ? (1 - 3 * q * q) * s : 1.5f * s * (1 - q) * (1 - q);
        }
        return sum / (1 - decay->evaluate(t));
    }

    static std::unique_ptr<LightwaveSceneLoader> loader;
    static std::unique_ptr<TownHeights> town;
    static std::vector<const SceneItem*> balls;
    static CachePreamble preamble;
    static bool cacheRead;
    static size_t cacheLeft;
    static float uvwScale[3], strength, radius;
    static Ref<Envelope> decay;
};

std::unique_ptr<LightwaveSceneLoader> MetaContentTest::loader;
std::unique_ptr<TownHeights> MetaContentTest::town;
std::vector<const SceneItem*> MetaContentTest::balls;
CachePreamble MetaContentTest::preamble;
bool MetaContentTest::cacheRead = false;
size_t MetaContentTest::cacheLeft = 0;
float MetaContentTest::uvwScale[3], MetaContentTest::strength, MetaContentTest::radius;
Ref<Envelope> MetaContentTest::decay = new Envelope();

} // namespace

TEST_F(MetaContentTest, TheSceneFileHoldsWhatThePartLooksUp)
{
    // The cameras come first, one a shot.
    const std::vector<SceneItem>& items = loader->getItems();
    const int cameras = int(std::size(meta::cuts)) + 1;
    ASSERT_GT(items.size(), size_t(cameras));
    for (int k = 0; k < cameras; ++k)
        EXPECT_EQ(items[size_t(k)].itemKind, ItemCamera) << "item " << k;
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const SceneItem& i) { return i.itemKind == ItemCamera; }),
              cameras);

    // The part takes any item whose name holds "MetaBall" for a ball and the first holding
    // "CubeGrid" for the grid: only the balls and the grid may carry the words.
    int named = 0;
    for (const SceneItem& i : items)
        named += i.name.find("MetaBall") != std::string::npos
            || i.name.find("CubeGrid") != std::string::npos;
    EXPECT_EQ(named, int(balls.size()) + 1);
    ASSERT_GE(balls.size(), 20u);
    ASSERT_LE(balls.size(), 32u);
    for (size_t k = 0; k < balls.size(); ++k) {
        EXPECT_EQ(balls[k]->name, "MetaBall" + std::to_string(k + 1));
        EXPECT_EQ(balls[k]->itemKind, ItemNullObject);
        EXPECT_EQ(balls[k]->animated[0], 1) << balls[k]->name;
    }
    // The grid: moved by its position alone.
    const SceneItem* grid = item("CubeGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->itemKind, ItemNullObject);
    EXPECT_EQ(grid->animated[1] + grid->animated[2], 0);
    for (int c = 3; c < 6; ++c)
        EXPECT_EQ(grid->channels[c]->evaluate(120), 0.0f);
    for (int c = 6; c < 9; ++c)
        EXPECT_EQ(grid->channels[c]->evaluate(120), 1.0f);
}

TEST_F(MetaContentTest, TheCacheHoldsThePreambleAndThePartsThreeBlocks)
{
    ASSERT_TRUE(cacheRead);
    EXPECT_EQ(cacheLeft, 0u) << "bytes after the decay envelope";
    EXPECT_EQ(preamble.blitEngine->flags[BlitEngine::FlagGlow], 1);
    for (float s : uvwScale)
        EXPECT_GT(s, 0.0f);
    EXPECT_EQ(strength, meta::ballStrength);
    EXPECT_EQ(radius, meta::ballRadius);
    EXPECT_GE(radius, 2.5f); // the field work stays small
    EXPECT_LE(radius, 3.2f);

    // Camera k from cut k - 1 to cut k, exactly on the beats; a decay that keeps the field
    // bounded; the picture never black.
    const Ref<Envelope> select = preamble.cameraSelect;
    EXPECT_TRUE(cutsLandOnTheirBeats(*select, meta::firstBeat,
                                     {std::begin(meta::cuts), std::end(meta::cuts)}));
    for (float t = meta::firstBeat; t <= meta::lastBeat; t += 0.125f) {
        EXPECT_LT(select->evaluate(t), float(std::size(meta::cuts) + 1)) << t;
        EXPECT_GE(decay->evaluate(t), 0.0f) << t;
        EXPECT_LE(decay->evaluate(t), 0.9f) << t;
        EXPECT_GT(preamble.exposure->evaluate(t), 0.5f) << t;
    }
}

// A ball is off at an x scale of 0 or less; on, its size swings 0.2 round the scale, so the
// scale stays above 0.2 (a negative size would take field away) and low enough, and far enough
// inside the grid, that its field (radius × size) never reaches a face of the grid.
TEST_F(MetaContentTest, EveryBallOnStaysInsideTheGridWithItsWholeField)
{
    const SceneItem* grid = item("CubeGrid");
    ASSERT_TRUE(grid);
    int faults = 0;
    for (float t = meta::firstBeat; t <= meta::lastBeat; t += 0.125f) {
        const Vec3 centre = positionAt(*grid, t);
        int on = 0;
        for (size_t k = 0; k < balls.size(); ++k) {
            const float scale = balls[k]->channels[6]->evaluate(t);
            if (!(scale > 0))
                continue;
            ++on;
            const Vec3 d = positionAt(*balls[k], t) - centre;
            const float reach = radius * (scale + meta::sizeSwing);
            const float nearest = meta::gridHalf
                - std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
            if ((scale <= meta::sizeSwing || reach > nearest) && ++faults <= 5)
                ADD_FAILURE() << balls[k]->name << " at beat " << t << ": scale " << scale
                              << ", field reaching " << reach << " m, " << nearest
                              << " m inside the grid";
        }
        EXPECT_GE(on, 1) << "no ball on at beat " << t;
    }
    EXPECT_EQ(faults, 0);
}

// Wherever the town stands within the grid (the fountain, the well, the market cross, a lamp,
// a house), the copper's surface never reaches it: the field stays below the surface's level
// of 1 from the paving up to the top of what is built there.
TEST_F(MetaContentTest, TheCopperNeverCutsIntoTheTown)
{
    const SceneItem* grid = item("CubeGrid");
    ASSERT_TRUE(grid);
    int faults = 0;
    for (float t = meta::firstBeat; t <= meta::lastBeat && faults < 5; t += 0.25f) {
        const std::vector<BallAt> at = ballsAt(t);
        const Vec3 centre = positionAt(*grid, t);
        for (float x = centre.x - meta::gridHalf; x <= centre.x + meta::gridHalf; x += 0.25f)
            for (float z = centre.z - meta::gridHalf; z <= centre.z + meta::gridHalf; z += 0.25f) {
                const float top = town->top(x, z);
                if (top < 0.3f)
                    continue; // paving
                for (float y = 0.1f; y <= top; y += 0.25f)
                    if (largestField(at, {x, y, z}, t) >= 1 && ++faults <= 5) {
                        ADD_FAILURE() << "copper at beat " << t << " reaches " << x << ", " << y
                                      << ", " << z << " (built up to " << top << " m)";
                        break;
                    }
            }
    }
    EXPECT_EQ(faults, 0);
}

// Each shot keeps its camera in the open (never through a wall, a roof or the fountain, and
// never inside the copper) and the blob in the frame: the middle of the balls that are on
// projects well inside the picture.
TEST_F(MetaContentTest, CamerasStayInTheOpenWithTheBlobInFrame)
{
    ShotWalk shots(*loader, *preamble.cameraSelect);
    ASSERT_EQ(shots.cameraCount(), std::size(meta::cuts) + 1);
    int faults = 0;
    for (float t = meta::firstBeat; t < meta::lastBeat; t += 0.125f) {
        const int k = shots.at(t);
        const Vec3 eye = shots.eye();
        const bool blocked = shots.meetsTown(*town);
        const std::vector<BallAt> at = ballsAt(t);
        const bool inCopper = largestField(at, eye, t) >= 0.5f;

        Vec3 middle;
        int on = 0;
        for (const BallAt& b : at)
            if (b.scale > 0) {
                middle += b.centre;
                ++on;
            }
        middle = middle * (1.0f / float(std::max(on, 1)));
        const bool framed = shots.frames(middle, 0.8f);
        if ((blocked || inCopper || !framed) && ++faults <= 5)
            ADD_FAILURE() << "camera " << k << " at beat " << t << " (" << eye.x << ", "
                          << eye.y << ", " << eye.z << ")" << (blocked ? " meets the town" : "")
                          << (inCopper ? " is in the copper" : "")
                          << (framed ? "" : " loses the blob");
    }
    EXPECT_EQ(faults, 0);
}
