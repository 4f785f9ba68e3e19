// The deferred test scene (a floor, shapes, one light of every kind) rendered by the deferred
// scene and finished by a real blit engine in each post configuration: the whole frame path of
// a part, written as PNG ("post-frames/deferred_*.png") and checked for colour, NaN and GL errors,
// with the passes it names to a profiler.
#include "deferred/DeferredWorld.h"
#include "post/PostWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

const int frameWidth = 640, frameHeight = 360;

// Registries are emptied before the context goes: no GL object outlives it.
struct DeferredPostWorld {
    ~DeferredPostWorld()
    {
        if (scene)
            scene->terminate();
        scene = nullptr;
        device = nullptr;
        clearRegistries();
    }
    bool ready()
    {
        if (!gl.ok() || !deferredworld::loadContent(HALCYON_DATA, frameWidth, frameHeight))
            return false;
        device = new Device();
        scene = new deferredworld::TestScene();
        return deferredworld::buildTestScene(*scene)
            && postworld::preparePartFrame(gl, *scene, frameWidth, frameHeight);
    }

    GLTestContext gl{4, 3, frameWidth, frameHeight};
    Ref<Device> device;
    Ref<deferredworld::TestScene> scene;
};

double meanLuminance(const std::vector<uint8_t>& rgba)
{
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        sum += 0.2126 * rgba[i] + 0.7152 * rgba[i + 1] + 0.0722 * rgba[i + 2];
    return sum / double(rgba.size() / 4);
}

// Fraction of pixels darker than 2 of 255: the unlit sky and deep shadow only.
double blackFraction(const std::vector<uint8_t>& rgba)
{
    size_t black = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        black += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) < 2;
    return double(black) / double(rgba.size() / 4);
}

// The passes a frame names to the profiler, in order, joined by spaces; "nested" marks a pass
// begun inside another and "unbalanced" an end without a begin.
struct PassRecorder : BlitEngine::PassObserver {
    void beginPass(const char* name) override
    {
        if (open)
            passes += " nested";
        passes += (passes.empty() ? "" : " ") + std::string(name);
        open = true;
    }
    void endPass() override
    {
        if (!open)
            passes += " unbalanced";
        open = false;
    }
    std::string passes;
    bool open = false;
};

} // namespace

TEST(PostDeferredGLTest, TestSceneThroughEachPostConfiguration)
{
    DeferredPostWorld world;
    ASSERT_TRUE(world.ready()) << world.gl.logText();
    BlitEngine& blit = *world.scene->blitEngine;
    // Sharp around the middle row of lights, blurred towards the near and far edges.
    postworld::partLook(blit, 0.02f, 14.0f, 3.0f, 12.0f);

    // What each configuration's frame runs, as named to a profiler: the deferred scene's own
    // passes, SSAO (a part's look has it on), the configuration's effect, the composite.
    const char* const passes[std::size(postworld::configurations)] = {
        "gbuffer lights overlay ssao composite",
        "gbuffer lights overlay ssao glow composite",
        "gbuffer lights overlay ssao light_streaks composite",
        "gbuffer lights overlay ssao radial_blur composite",
        "gbuffer lights overlay ssao dof_blur composite",
        "gbuffer lights overlay ssao motion_blur composite",
    };
    std::vector<uint8_t> plain;
    for (size_t index = 0; index < std::size(postworld::configurations); ++index) {
        const postworld::Configuration& c = postworld::configurations[index];
        SCOPED_TRACE(c.name);
        postworld::configure(blit, c);
        c.applyFocus(blit, 14.0f, 3.0f, 12.0f);
        world.device->resetDevice();
        world.scene->update(0.0f, 0.0f);
        PassRecorder recorder;
        blit.passObserver = &recorder;
        world.scene->render(world.device.get(), 0.0f, 0.0f);
        blit.passObserver = nullptr;
        EXPECT_EQ(recorder.passes, passes[index]);
        if (c.moving()) {
            // Last frame's camera half a metre to the side: composite again with that motion.
            const Camera& camera = *world.scene->camera;
            float current[16], inverse[16], shift[16], previousView[16], previous[16];
            mat4Multiply(camera.projection, camera.view, current);
            mat4Inverse(current, inverse);
            mat4Translation(0.5f, 0.0f, 0.0f, shift);
            mat4Multiply(shift, camera.view, previousView);
            mat4Multiply(camera.projection, previousView, previous);
            blit.setMotionMatrices(previous, inverse);
            blit.render(*world.device);
        }
        const std::vector<uint8_t> frame = postworld::readBackbuffer(frameWidth, frameHeight);
        postworld::writePNG(std::string("deferred_") + c.name, frameWidth, frameHeight, frame);
        if (c.name == std::string("none"))
            postworld::writeOcclusionPNG("deferred_ssao_factor", frameWidth, frameHeight);

        for (const char* name : {"ssao_buffer", "blur_color", "dof_color"}) {
            const std::vector<float> texels = postworld::readTexture(name);
            EXPECT_EQ(std::count_if(texels.begin(), texels.end(),
                                    [](float v) { return !std::isfinite(v); }),
                      0)
                << name;
        }
        EXPECT_GT(meanLuminance(frame), 20.0) << "the lit scene has colour";
        EXPECT_LT(blackFraction(frame), 0.05) << "film grain and grading leave no flat black";
        if (plain.empty())
            plain = frame;
        else
            EXPECT_NE(frame, plain) << "the effect changes the frame";
    }
    EXPECT_FALSE(hasGLErrorLine(world.gl.logText())) << world.gl.logText();
    // Every sampler the engines bind is one the shaders declare, with its texture present.
    EXPECT_EQ(world.gl.logText().find("missing texture"), std::string::npos) << world.gl.logText();
}
