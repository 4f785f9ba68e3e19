// What every part of the table must hold, walked row by row on the built content set: its cache
// written back byte for byte, a missing or damaged scene or cache file refused with a line that
// names the file, frames over its whole span that allocate nothing once running, and no NaN in
// any float target. A new part gets these by adding its row.
#include "core/Stream.h"
#include "parts/PartTable.h"
#include "rend/Registries.h"
#include "rend/Texture2D.h"
#include "runtime/FrameGrid.h"
#include "support/AllocationCounter.h"
#include "parts/PartWorld.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Test names and failures show the row by its name.
void PrintTo(const PartRow& row, std::ostream* out)
{
    *out << row.name;
}

namespace {

class PartTableGLTest : public ::testing::TestWithParam<PartRow> {};

std::string rowName(const ::testing::TestParamInfo<PartRow>& info)
{
    return info.param.name;
}

TEST_P(PartTableGLTest, BuildsAndWritesItsCacheBackByteForByte)
{
    PartWorld world(GetParam());
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded) << world.gl.logText();
    ASSERT_TRUE(world.initiate()) << world.gl.logText();
    InputStream stored;
    ASSERT_TRUE(stored.open(GetParam().cacheFile()));
    OutputStream written;
    ASSERT_TRUE(world.part->writeCache(written));
    EXPECT_EQ(written.data(), stored.data());
}

// The same content with the part's own scenes directory and cache file, written per case: the
// part refuses to start with a line that names the file, releases what it made, and nothing
// crashes.
TEST_P(PartTableGLTest, AMissingOrDamagedSceneOrCacheFileFailsTheStartByName)
{
    const PartRow& row = GetParam();
    PartWorld world(row);
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded) << world.gl.logText();
    const std::string sceneFile = row.sceneFile(), cacheFile = row.cacheFile();
    InputStream stored;
    ASSERT_TRUE(stored.open(cacheFile));
    const std::vector<uint8_t> cache = stored.data();
    const std::string scene = readFile(sceneFile);
    ASSERT_GT(cache.size(), 100u);

    ASSERT_EQ(unlink("data"), 0);
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/scenes", 0755), 0);
    for (const char* entry : {"demo.xml", "textures", "models", "shaders", "music"})
        ASSERT_EQ(symlink((std::string(HALCYON_DATA "/") + entry).c_str(),
                          (std::string("data/") + entry).c_str()),
                  0);
    auto write = [](const std::string& path, const void* bytes, size_t size) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    };
    std::vector<uint8_t> wrongTag = cache;
    std::memcpy(wrongTag.data(), "BLIX", 4);

    const std::string sceneLine = "unable to read the scene file " + sceneFile;
    const std::string cacheLine = "the cache file " + cacheFile;
    const struct {
        const char* name;
        bool withScene;
        std::string sceneText;
        const std::vector<uint8_t>* cacheBytes;
        size_t cacheSize;
        std::string line;
    } cases[] = {
        {"no scene file", false, "", &cache, cache.size(), sceneLine},
        {"a scene file of noise", true, "not a scene\n\x01\x02", &cache, cache.size(), sceneLine},
        {"no cache file", true, scene, nullptr, 0, "unable to open the cache file " + cacheFile},
        {"a cache of the wrong kind", true, scene, &wrongTag, wrongTag.size(), cacheLine + " is incomplete or damaged"},
        {"a cache cut inside the blit block", true, scene, &cache, 40, cacheLine + " is incomplete or damaged"},
        {"a cache without its last 30 bytes", true, scene, &cache, cache.size() - 30, cacheLine + " is incomplete or damaged"},
        {"an empty cache", true, scene, &cache, 0, cacheFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(sceneFile.c_str());
        unlink(cacheFile.c_str());
        if (c.withScene)
            write(sceneFile, c.sceneText.data(), c.sceneText.size());
        if (c.cacheBytes)
            write(cacheFile, c.cacheBytes->data(), c.cacheSize);
        EXPECT_FALSE(world.initiate());
        EXPECT_NE(world.gl.logText().find(c.line), std::string::npos) << world.gl.logText();
        world.part->terminate();
        EXPECT_FALSE(world.part->blitEngine) << "released with the failed start";
    }
}

TEST_P(PartTableGLTest, FramesOverItsSpanAllocateNothingOnceRunning)
{
    const PartRow& row = GetParam();
    PartWorld world(row);
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.initiate()) << world.gl.logText();
    // A first pass sizes what grows to its working size (state stacks, effect indices) and lets
    // the driver compile the variants of every state it meets (llvmpipe allocates for that);
    // the second pass over the same frames is counted.
    auto pass = [&](bool counted) {
        long allocations = 0;
        int frames = 0;
        for (float beat = row.start; beat < row.end; beat += 0.75f, ++frames) {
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
    EXPECT_EQ(allocations, 0) << "heap allocations in " << frames << " frames of " << row.name;
    const std::string log = world.gl.logText();
    EXPECT_EQ(log.find("GL_INVALID"), std::string::npos) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos) << log;
}

// The texels of a float target: its colour channels, or its depth for a depth format.
std::vector<float> texels(Texture2D* texture, bool depth)
{
    std::vector<float> values(size_t(texture->width) * texture->height * (depth ? 1 : 4));
    texture->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT, values.data());
    texture->unbind();
    return values;
}

// Every 2D texture of a float format the description makes (the targets of the G-buffer, the
// lights, the post passes and their scratch targets, and the float depth), by name.
std::vector<std::pair<std::string, Texture2D*>> floatTargets()
{
    std::vector<std::pair<std::string, Texture2D*>> found;
    textureRegistry().forEach([&](const std::string& name, Texture* texture) {
        auto* flat = dynamic_cast<Texture2D*>(texture);
        if (!flat || !formatHasStorage(flat->format))
            return;
        const GLenum type = pixelFormat(flat->format).type;
        if (type == GL_FLOAT || type == GL_HALF_FLOAT || flat->format == FormatDepth32F
            || flat->format == FormatDepth32FStencil8)
            found.emplace_back(name, flat);
    });
    return found;
}

// Every half beat over the span, and on the last frame before its end: lights lined up with the
// view, flashes on the beat and the effects' first and last frames are where NaN has come from.
TEST_P(PartTableGLTest, FramesHoldNoNaNInAnyFloatTarget)
{
    const PartRow& row = GetParam();
    PartWorld world(row);
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.initiate()) << world.gl.logText();
    const auto targets = floatTargets();
    std::string names;
    for (const auto& target : targets)
        names += " " + target.first;
    for (const char* expected : {"normal_depth", "backbuffer_depth", "light_accumulation", "ssao_buffer",
                                 "blur_temp_color", "blur_color", "dof_color"})
        EXPECT_NE(names.find(std::string(" ") + expected), std::string::npos) << expected << " not read:" << names;
    std::vector<float> beats;
    for (float beat = row.start; beat < row.end; beat += 0.5f)
        beats.push_back(beat);
    beats.push_back(row.end - 0.01f);
    for (float beat : beats) {
        world.frame(beat, 1.0f / 60.0f);
        for (const auto& [name, texture] : targets) {
            const bool depth = pixelFormat(texture->format).format == GL_DEPTH_COMPONENT
                               || pixelFormat(texture->format).format == GL_DEPTH_STENCIL;
            const std::vector<float> values = texels(texture, depth);
            const size_t channels = depth ? 1 : 4;
            size_t bad = 0, first = values.size();
            for (size_t i = 0; i < values.size(); ++i)
                if (!std::isfinite(values[i])) {
                    first = std::min(first, i);
                    ++bad;
                }
            EXPECT_EQ(bad, 0u) << name << " at beat " << beat << ", first at pixel ("
                               << (first / channels) % texture->width << ", "
                               << (first / channels) / texture->width << ")";
        }
    }
}

// A frame drawn on its own after the catch-up equals the same frame of a run that drew every
// frame of the part's span up to it on the same grid: whatever depends on earlier frames (a
// decaying field, trails, the grain) is brought to where the run has it. Compared in the light
// target and in the post chain's last target.
TEST_P(PartTableGLTest, ACaughtUpFrameEqualsTheSameFrameOfARunOverItsSpan)
{
    const PartRow& row = GetParam();
    PartWorld world(row);
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.initiate()) << world.gl.logText();
    // A beat a frame reaches far into the span in few frames.
    FrameGrid grid;
    grid.step = 1.0;
    grid.seconds = 0.5;
    const int64_t first = grid.firstAtOrAfter(row.start), frame = first + 26;
    const float frameTime = float(grid.seconds);
    const auto targets = [] {
        std::vector<std::vector<float>> pixels;
        for (const char* name : {"light_accumulation", "dof_color"})
            pixels.push_back(texels(static_cast<Texture2D*>(textureRegistry().find(name)), false));
        return pixels;
    };
    for (int64_t f = first; f <= frame; ++f)
        world.frame(grid.beat(f), frameTime);
    const auto played = targets();
    ASSERT_TRUE(world.initiate()) << world.gl.logText();
    world.part->catchUp(world.device.get(), grid, first, frame);
    world.frame(grid.beat(frame), frameTime);
    const auto caught = targets();
    for (size_t k = 0; k < played.size(); ++k)
        EXPECT_TRUE(played[k] == caught[k]) << "target " << k << " at beat " << grid.beat(frame);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartTableGLTest, ::testing::ValuesIn(partTable()), rowName);

} // namespace
