// The intro and the frame it shares with every part: the camera choice, the worm windows, the
// overlay's switch to rain. What every part holds (its cache, damaged files, allocations, NaN) is
// walked over the table of parts in PartTableGLTest.
#include "parts/Intro.h"
#include "parts/PartWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(DemoSceneTest, CameraSelectionClampsTheFlooredValue)
{
    const struct { float value; int32_t cameras, expected; } cases[] = {
        {2.7f, 3, 2}, {-1.0f, 3, 0}, {9.0f, 3, 2}, {0.0f, 3, 0}, {1.999f, 3, 1},
        {-0.5f, 3, 0}, {1e30f, 3, 2}, {std::nanf(""), 3, 0}, {5.0f, 1, 0}, {2.0f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DemoScene::selectCamera(c.value, c.cameras), c.expected)
            << c.value << " with " << c.cameras << " cameras";
}

// The intro's row of the table, with the part seen as the intro.
struct IntroWorld : PartWorld {
    IntroWorld() : PartWorld(partTable().front()) {}
    Intro& intro() const { return static_cast<Intro&>(*part); }
};

TEST(IntroGLTest, WormsUpdateInsideTheirWindowEndsIncluded)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Intro intro;
    Intro::WormEntry entry;
    entry.start = 10.0f;
    entry.end = 20.0f;
    entry.worm = new Worm();
    entry.worm->setShape(1, 1, 1, 1, 1, 1, 0.025f);
    entry.worm->sides = 16;
    entry.worm->ringsPerUnit = 12;
    Ref<Envelope> x = new Envelope(), y = new Envelope(), z = new Envelope();
    for (float t : {10.0f, 20.0f}) {
        auto* key = new EnvelopeKey;
        key->time = t;
        key->value = t;
        key->shape = Envelope::ShapeLinear;
        x->addKey(key);
    }
    entry.worm->path = new EnvelopeWormFunctor(x.get(), y.get(), z.get());
    ASSERT_TRUE(entry.worm->create(Intro::wormLength));
    entry.drawable = new SubModel(DrawRange());
    intro.worms.push_back(entry);

    const struct { float time; int32_t updated; } cases[] = {
        {9.99f, 0}, {10.0f, 1}, {15.0f, 1}, {20.0f, 1}, {20.01f, 0},
    };
    for (const auto& c : cases) {
        entry.drawable->range = DrawRange();
        EXPECT_EQ(intro.updateWorms(c.time), c.updated) << "at " << c.time;
        // An updated worm hands its new range to the node that draws it.
        EXPECT_EQ(entry.drawable->range.indexCount > 0, c.updated == 1) << "at " << c.time;
    }
    intro.worms.clear();
}

TEST(IntroGLTest, BuildsTheIntroWithItsCamerasWormsAndOverlay)
{
    IntroWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded) << world.gl.logText();
    ASSERT_TRUE(world.initiate()) << world.gl.logText();
    Intro& intro = world.intro();

    EXPECT_GE(intro.cameras.size(), 2u);
    EXPECT_FALSE(intro.worms.empty());
    ASSERT_TRUE(intro.skyline);
    ASSERT_TRUE(intro.particles && intro.rain);
    EXPECT_GT(intro.particles->count(), 0);
    EXPECT_EQ(intro.rain->count(), 2048);
    const std::string log = world.gl.logText();
    EXPECT_NE(log.find("Scene node count"), std::string::npos) << log;
    EXPECT_NE(log.find("Cached node transforms"), std::string::npos) << log;

    // The overlay draws the trails until beat 64, the rain from then on.
    EXPECT_EQ(intro.forwardNode(63.9f), intro.particleNode.get());
    EXPECT_EQ(intro.forwardNode(64.0f), intro.rainNode.get());
}

// Parents and children hold each other, so a node of the part that is still linked after
// terminate is never freed. The skyline hangs outside the graph, where the scene's teardown never
// reaches; the forward effects and worms sit inside it. Afterwards each is held by the test alone.
TEST(IntroGLTest, TerminateLeavesNoNodeOfThePartLinked)
{
    IntroWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.initiate()) << world.gl.logText();
    Intro& intro = world.intro();
    ASSERT_TRUE(intro.scene && intro.skyline && !intro.worms.empty());
    const struct { const char* name; Ref<Node> node; } held[] = {
        {"the scene root", intro.scene->root},
        {"the skyline's model", intro.skyline->firstChild},
        {"the trail particles", intro.particleNode},
        {"the rain", intro.rainNode},
        {"a worm's drawable", intro.worms.front().drawable},
    };
    intro.terminate();
    for (const auto& h : held) {
        ASSERT_TRUE(h.node) << h.name;
        EXPECT_FALSE(h.node->parent) << h.name << " still holds its parent";
        EXPECT_FALSE(h.node->firstChild) << h.name << " still holds its children";
        EXPECT_EQ(h.node->getRefCount(), 1) << h.name << " is still held by the part";
    }
}

} // namespace
