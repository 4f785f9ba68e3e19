// The intro and the frame it shares with every part: the camera choice, the worm windows, the
// overlay's switch to rain, the cache read back byte for byte, and frames through the whole
// intro that allocate nothing once it runs.
#include "runtime/ContentLoader.h"
#include "rend/Registries.h"
#include "core/Stream.h"
#include "parts/GeneratedTextures.h"
#include "parts/Intro.h"
#include "rend/Texture2D.h"
#include "support/AllocationCounter.h"
#include "support/GLTestContext.h"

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

// The built content set at a small screen, and the intro initiated on it.
struct IntroWorld {
    IntroWorld()
    {
        if (!gl.ok() || symlink(HALCYON_DATA, "data") != 0)
            return;
        ContentContext context;
        context.screenWidth = width;
        context.screenHeight = height;
        SongSettings song;
        loaded = loadContentFromXML("data/demo.xml", context, song) && createGeneratedTextures("data/");
    }
    ~IntroWorld()
    {
        if (intro)
            intro->terminate();
        intro = nullptr;
        device = nullptr;
        clearRegistries();
    }
    bool initiate()
    {
        device = new Device();
        intro = new Intro();
        return loaded && intro->initiate();
    }
    void frame(float beat, float frameTime)
    {
        intro->update(beat, frameTime);
        intro->render(device.get(), beat, frameTime);
    }

    static const int width = 320, height = 180;
    GLTestContext gl{4, 3, width, height};
    bool loaded = false;
    Ref<Device> device;
    Ref<Intro> intro;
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

TEST(IntroGLTest, BuildsTheIntroAndReadsItsCacheBackByteForByte)
{
    IntroWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded) << world.gl.logText();
    ASSERT_TRUE(world.initiate()) << world.gl.logText();
    Intro& intro = *world.intro;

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

    InputStream stored;
    ASSERT_TRUE(stored.open("data/intro.dat"));
    OutputStream written;
    ASSERT_TRUE(intro.writeCache(written));
    EXPECT_EQ(written.data(), stored.data());
}

// A content set whose scene or cache file is missing or damaged: the intro refuses to start with
// a line that names the file, and nothing crashes.
TEST(IntroGLTest, AMissingOrDamagedSceneOrCacheFileFailsTheStartByName)
{
    IntroWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded) << world.gl.logText();
    InputStream stored;
    ASSERT_TRUE(stored.open("data/intro.dat"));
    const std::vector<uint8_t>& cache = stored.data();
    const std::string scene = readFile("data/scenes/intro.lwz");
    ASSERT_GT(cache.size(), 100u);

    // The same content with its own scenes directory and cache file, written per case.
    ASSERT_EQ(unlink("data"), 0);
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/scenes", 0755), 0);
    for (const char* entry : {"demo.xml", "textures", "models", "shaders", "music"})
        ASSERT_EQ(symlink((std::string(HALCYON_DATA "/") + entry).c_str(),
                          (std::string("data/") + entry).c_str()),
                  0);
    auto write = [](const char* path, const void* bytes, size_t size) {
        FILE* file = std::fopen(path, "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    };
    std::vector<uint8_t> wrongTag = cache;
    std::memcpy(wrongTag.data(), "BLIX", 4);

    const struct {
        const char* name;
        bool withScene;
        std::string sceneText;
        const std::vector<uint8_t>* cacheBytes;
        size_t cacheSize;
        const char* line;
    } cases[] = {
        {"no scene file", false, "", &cache, cache.size(), "unable to read the scene file data/scenes/intro.lwz"},
        {"a scene file of noise", true, "not a scene\n\x01\x02", &cache, cache.size(), "unable to read the scene file"},
        {"no cache file", true, scene, nullptr, 0, "unable to open the cache file data/intro.dat"},
        {"a cache of the wrong kind", true, scene, &wrongTag, wrongTag.size(), "is incomplete or damaged"},
        {"a cache cut inside the blit block", true, scene, &cache, 40, "is incomplete or damaged"},
        {"a cache without its exposure envelope", true, scene, &cache, cache.size() - 30, "is incomplete or damaged"},
        {"an empty cache", true, scene, &cache, 0, "intro.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink("data/scenes/intro.lwz");
        unlink("data/intro.dat");
        if (c.withScene)
            write("data/scenes/intro.lwz", c.sceneText.data(), c.sceneText.size());
        if (c.cacheBytes)
            write("data/intro.dat", c.cacheBytes->data(), c.cacheSize);
        EXPECT_FALSE(world.initiate());
        world.intro->terminate();
        EXPECT_NE(world.gl.logText().find(c.line), std::string::npos) << world.gl.logText();
        EXPECT_FALSE(world.intro->blitEngine) << "released with the failed start";
    }
}

TEST(IntroGLTest, IntroFramesAllocateNothingOnceRunning)
{
    IntroWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.initiate()) << world.gl.logText();
    // A first pass sizes what grows to its working size (state stacks, worm indices) and lets
    // the driver compile the variants of every state it meets (llvmpipe allocates for that);
    // the second pass over the same frames is counted.
    auto pass = [&](bool counted) {
        long allocations = 0;
        int frames = 0;
        for (float beat = 0.0f; beat < 100.0f; beat += 0.75f, ++frames) {
            if (counted)
                startCountingAllocations();
            world.frame(beat, 0.36f);
            if (counted)
                allocations += stopCountingAllocations();
        }
        return std::make_pair(allocations, frames);
    };
    pass(false);
    const auto [allocations, frames] = pass(true);
    EXPECT_EQ(allocations, 0) << "heap allocations in " << frames << " intro frames";
    const std::string log = world.gl.logText();
    EXPECT_EQ(log.find("GL_INVALID"), std::string::npos) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos) << log;
}

} // namespace

namespace {

std::vector<float> texels(const char* name)
{
    auto* texture = static_cast<Texture2D*>(textureRegistry().find(name));
    std::vector<float> values(size_t(texture->width) * texture->height * 4);
    texture->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, values.data());
    texture->unbind();
    return values;
}

// Beats where a camera sees the worms, the screens, the needles, the rain and the lightning.
TEST(IntroGLTest, FramesHoldNoNaNInAnyTarget)
{
    IntroWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.initiate()) << world.gl.logText();
    for (float beat : {5.0f, 20.0f, 30.0f, 36.0f, 52.0f, 63.9f, 64.0f, 84.0f, 99.0f}) {
        world.frame(beat, 1.0f / 60.0f);
        for (const char* name : {"normal_depth", "light_accumulation", "ssao_buffer", "blur_color",
                                 "dof_color"}) {
            const std::vector<float> values = texels(name);
            size_t bad = 0, first = values.size();
            for (size_t i = 0; i < values.size(); ++i)
                if (!std::isfinite(values[i])) {
                    first = std::min(first, i);
                    ++bad;
                }
            const int w = static_cast<Texture2D*>(textureRegistry().find(name))->width;
            EXPECT_EQ(bad, 0u) << name << " at beat " << beat << ", first at pixel ("
                               << (first / 4) % w << ", " << (first / 4) / w << ")";
        }
    }
}

} // namespace
