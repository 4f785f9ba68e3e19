// The blit engine and its effects on a real context: the draws each effect issues, the shared
// quad's life, the SSAO kernel, and whole frames of a known scene through each post
// configuration, written as PNG (build dir "post-frames") and checked for colour and NaN.
#include "post/PostWorld.h"

#include "support/GLCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The number of glDrawArrays calls GLCalls has recorded; each test brackets exactly one render
// between GLCalls::start and GLCalls::stop, so the count belongs to that render.
size_t drawCount() { return GLCalls::named("glDrawArrays").size(); }

// Rec. 709 luminance, on the 0 to 255 scale, of one pixel of a read-back frame; the pixel is {x,
// y}, with y counted from the bottom row as glReadPixels returns it and as pixelOf computes it.
float luminanceAt(const std::vector<uint8_t>& rgba, std::array<int, 2> pixel)
{
    return postworld::luminance(rgba, PostWorld::width, pixel);
}

// A PostWorld with its registered programs, render targets, lookup textures and ray-cast scene
// textures in place, which the tests then find by name.
struct ReadyWorld : PostWorld {
    bool ready()
    {
        // buildPrograms is tried only on a working context and reports its own failure with the
        // context log; nothing is created when either step fails.
        if (!gl.ok() || !postworld::buildPrograms(gl))
            return false;
        createTargets();
        uploadScene();
        return true;
    }
};

} // namespace

TEST(PostGLTest, EffectsIssueTheirDrawsPerCount)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    BlitEngine engine;
    // "hos_gradient" names the 1D gradient texture that createLookups registered; the context log
    // is printed when setup fails.
    ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height)) << world.gl.logText();
    // Gives the engine its SSAO camera, camera range and motion matrices before any effect runs.
    world.setCamera(engine);

    // Expected draws per slot and count. Blur and glow take two per count (3 gives 6). Light
    // streaks take two per pass, and the count is rounded up to an even number of passes: 1 and 2
    // both give 4 draws, 3 gives 8. SSAO and motion blur draw once whatever the count.
    const struct {
        const char* name;
        int32_t slot;
        int32_t count;
        size_t draws;
    } cases[] = {
        {"blur x1", BlitEngine::SlotBlur, 1, 2},
        {"blur x3", BlitEngine::SlotBlur, 3, 6},
        {"glow x1", BlitEngine::SlotGlow, 1, 2},
        {"glow x2", BlitEngine::SlotGlow, 2, 4},
        {"radial x2", BlitEngine::SlotRadialBlur, 2, 4},
        {"streaks x1: one pass more", BlitEngine::SlotLightStreaks, 1, 4},
        {"streaks x2", BlitEngine::SlotLightStreaks, 2, 4},
        {"streaks x3: four passes", BlitEngine::SlotLightStreaks, 3, 8},
        {"ssao ignores count", BlitEngine::SlotSSAO, 5, 1},
        {"motion blur ignores count", BlitEngine::SlotMotionBlur, 4, 1},
    };
    for (const auto& c : cases) {
        GLCalls::start();
        // The effect is rendered directly with its slot's sampler set, with no composite, so only
        // its own draws are counted.
        engine.effects[c.slot]->render(*world.device, engine.effectSamplerSets[c.slot], c.count);
        GLCalls::stop();
        EXPECT_EQ(drawCount(), c.draws) << c.name;
    }
    // The log is checked once, after every case has run.
    EXPECT_FALSE(hasGLErrorLine(world.gl.logText())) << world.gl.logText();
}

TEST(PostGLTest, GlowTypeEffectsBloomBrightLightAndLeaveDimLightOut)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    BlitEngine engine;
    ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height));
    // Their input (the SSAO target) a flat grey under or over every default threshold (0.5).
    const struct {
        const char* name;
        float level;
        bool blooms;
    } inputs[] = {{"dim", 0.3f, false}, {"bright", 2.0f, true}};
    const int32_t slots[] = {BlitEngine::SlotGlow, BlitEngine::SlotLightStreaks,
                             BlitEngine::SlotRadialBlur};
    for (const auto& input : inputs)
        for (int32_t slot : slots)
            for (int32_t count : {1, 2, 3}) {
                const float grey[4] = {input.level, input.level, input.level, 1.0f};
                // The full-size RGBA16F SSAO target is cleared to a flat grey; as a float target
                // it keeps 2.0 unclamped, so "bright" is really above the threshold.
                world.device->setFramebuffer(framebufferRegistry().find("ssao_buffer"));
                world.device->clearColorBuffer(0, grey);
                engine.effects[slot]->render(*world.device, engine.effectSamplerSets[slot], count);
                // Every effect in this loop writes into the blur_color texture, which is read back
                // as RGBA floats at level 0.
                const std::vector<float> result = postworld::readTexture("blur_color");
                // Colour only: alpha is not part of the bloom (the streaks add it up).
                float brightest = 0.0f;
                for (size_t i = 0; i < result.size(); i += 4)
                    brightest = std::max({brightest, result[i], result[i + 1], result[i + 2]});
                // Each of the nine slot and count pairs is checked on its own for each input:
                // bright input must bloom visibly, and dim input must give almost nothing.
                if (input.blooms)
                    EXPECT_GT(brightest, 0.1f) << input.name << " slot " << slot << " count " << count;
                else
                    EXPECT_LT(brightest, 1e-3f) << input.name << " slot " << slot << " count " << count;
            }
}

TEST(PostGLTest, BlurIterationsAfterTheFirstReadThePreviousResult)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    BlitEngine engine;
    ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height));
    // Sampler sets by name: 0 the chain input, 1 the scratch target, 2 the result.
    const SamplerSets& sets = engine.effectSamplerSets[BlitEngine::SlotBlur];
    // The expected list below indexes these three entries, so any other size fails the test here.
    ASSERT_EQ(sets.size(), 3u);
    // GL names of the three textures, compared with the names found in the recorded glBindTexture
    // calls.
    const GLuint input = textureRegistry().find("ssao_buffer")->glName;
    const GLuint scratch = textureRegistry().find("blur_temp_color")->glName;
    const GLuint result = textureRegistry().find("dof_color")->glName;

    GLCalls::start();
    // Three iterations give six draws, two per iteration.
    engine.effects[BlitEngine::SlotBlur]->render(*world.device, sets, 3);
    GLCalls::stop();
    // The texture each draw sampled: the last 2D texture bound before it.
    std::vector<GLuint> sampled;
    GLuint bound = 0;
    // Only a 2D bind of a nonzero name updates bound, so an unbind between draws does not hide the
    // last texture bound; each draw records whatever is bound at that moment.
    for (const std::string& call : GLCalls::calls()) {
        unsigned target = 0, name = 0;
        if (std::sscanf(call.c_str(), "glBindTexture(%u, %u)", &target, &name) == 2
            && target == GL_TEXTURE_2D && name != 0)
            bound = name;
        // rfind at position 0 works as a prefix test.
        if (call.rfind("glDrawArrays", 0) == 0)
            sampled.push_back(bound);
    }
    // Three iterations of two draws each. The first iteration starts from the chain input, each
    // later one starts from the previous result, and every second draw samples the scratch target.
    const std::vector<GLuint> expected = {input, scratch, result, scratch, result, scratch};
    EXPECT_EQ(sampled, expected);
}

TEST(PostGLTest, BlitRenderRunsOnlyTheChosenEffects)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    BlitEngine engine;
    ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height));
    world.setCamera(engine);
    // Two depth-of-field blur iterations, as a demo part sets them up; this is where "dof blur
    // twice" gets its four blur draws.
    engine.passCounts[0] = 2;

    // Draws: SSAO 1, glow-type 2 per count (streaks 2 per pass), dof blur 2 per count, motion 1,
    // composite 1.
    const struct {
        // The flags follow the layout of PostLook's configurations: 1 glow, 2 streaks, 4 depth of
        // field, 5 motion blur, 6 radial blur.
        const char* name;
        uint8_t flags[7];
        // Traced: streaks give 1 + 4 + 1 = 6; dof gives 1 + 2 * 2 + 1 = 6; motion with dof gives 1
        // + 1 + 1 = 3, replacing the dof blur; the motion flag without dof leaves the 2 of
        // nothing.
        size_t draws;
    } cases[] = {
        {"nothing: SSAO and the composite", {0, 0, 0, 0, 0, 0, 0}, 2},
        {"glow", {0, 1, 0, 0, 0, 0, 0}, 4},
        {"glow wins over streaks and radial", {0, 1, 1, 0, 0, 0, 1}, 4},
        {"streaks: one pass becomes two", {0, 0, 1, 0, 0, 0, 0}, 6},
        {"radial", {0, 0, 0, 0, 0, 0, 1}, 4},
        {"dof blur twice", {0, 0, 0, 0, 1, 0, 0}, 6},
        {"motion blur instead of dof", {0, 0, 0, 0, 1, 1, 0}, 3},
        {"motion flag alone does nothing", {0, 0, 0, 0, 0, 1, 0}, 2},
    };
    for (const auto& c : cases) {
        // updateProgramIndex follows every flag change, as configure does, so the composite
        // matches this case's flags.
        std::copy(std::begin(c.flags), std::end(c.flags), engine.flags);
        engine.updateProgramIndex();
        GLCalls::start();
        engine.render(*world.device);
        GLCalls::stop();
        EXPECT_EQ(drawCount(), c.draws) << c.name;
    }
    EXPECT_FALSE(hasGLErrorLine(world.gl.logText())) << world.gl.logText();
}

TEST(PostGLTest, SharedQuadLivesUntilTheLastHolderGoes)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    Framebuffer* target = framebufferRegistry().find("blur");
    // Two different effect types initiate on the same framebuffer, and each ends up holding the
    // one shared quad.
    Ref<BlurEngine> first(new BlurEngine(programRegistry().find("post/blur")));
    Ref<GlowEngine> second(new GlowEngine(programRegistry().find("post/glow")));
    ASSERT_TRUE(first->initiate(target, target));
    ASSERT_TRUE(second->initiate(target, target));
    VertexBuffer* quad = MultiPassEngine::sharedQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(first->quad.get(), quad);
    EXPECT_EQ(second->quad.get(), quad);

    {
        // A blit engine holds the same quad.
        BlitEngine engine;
        ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height));
        // When this scope ends, the engine's hold is released; the quad must outlive it, because
        // the two effects still hold it (checked below).
        EXPECT_EQ(engine.quad.get(), quad);
    }
    // The device keeps the last vertex buffer it drew: that is not a holder of the shared quad.
    Ref<Device> device = new Device();
    // The device now references the quad, yet sharedQuad still turns null once the two effects
    // terminate, so the device's reference does not count as a holder.
    device->setVertexBuffer(quad);
    first->terminate();
    EXPECT_EQ(MultiPassEngine::sharedQuad(), quad);
    // With one holder left, the GL buffer still exists.
    EXPECT_NE(quad->name, 0u);
    second->terminate();
    EXPECT_EQ(MultiPassEngine::sharedQuad(), nullptr);

    // The next effect makes a fresh one, even while the old buffer is gone with the device.
    device = nullptr;
    Ref<BlurEngine> third(new BlurEngine(programRegistry().find("post/blur")));
    ASSERT_TRUE(third->initiate(target, target));
    EXPECT_NE(MultiPassEngine::sharedQuad(), nullptr);
    // The fresh quad has a live GL buffer of its own.
    EXPECT_NE(third->quad->name, 0u);
    third->terminate();
    EXPECT_EQ(MultiPassEngine::sharedQuad(), nullptr);
}

TEST(PostGLTest, TwoSSAOEnginesUploadTheSameKernel)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    Framebuffer* target = framebufferRegistry().find("ssao_buffer");
    Ref<SSAOEngine> first(new SSAOEngine());
    Ref<SSAOEngine> second(new SSAOEngine());
    ASSERT_TRUE(first->initiate(target, target));
    // 48 floats: 16 kernel samples of three components each, the layout the uniform check below
    // reads.
    float fromFirst[48];
    // Copied before the second initiate, which uploads to the same post/ssao program, so the
    // uniform check below shows the second engine uploaded the first one's kernel.
    std::copy(std::begin(first->samples), std::end(first->samples), fromFirst);
    ASSERT_TRUE(second->initiate(target, target));
    // Exact equality: the kernel does not vary from one engine to the next.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(first->samples[i], second->samples[i]) << i;

    // What the program holds is what was computed.
    Program* program = programRegistry().find("post/ssao");
    const UniformInfo* uniform = program->findUniform("gi_samples");
    ASSERT_NE(uniform, nullptr);
    for (int k = 0; k < 16; ++k) {
        float uploaded[3];
        // The array's elements are read at consecutive locations from the first, each as a vec3.
        glGetUniformfv(program->object, uniform->location + k, uploaded);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(uploaded[c], fromFirst[3 * k + c]) << k;
    }
}

TEST(PostGLTest, RenderWithoutSetupDrawsNothing)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    // Effects placed by hand but never initiated, every flag on, no composite programs.
    BlitEngine engine;
    // Effects are set by hand, initiate is never called and setup never ran, so the engine has no
    // composite programs.
    engine.effects[BlitEngine::SlotSSAO] = new SSAOEngine();
    engine.effects[BlitEngine::SlotGlow] = new GlowEngine(programRegistry().find("post/glow"));
    engine.effects[BlitEngine::SlotBlur] = new BlurEngine(programRegistry().find("post/blur"));
    std::fill(std::begin(engine.flags), std::end(engine.flags), uint8_t(1));
    engine.updateProgramIndex();
    GLCalls::start();
    engine.render(*world.device);
    GLCalls::stop();
    // With nothing initiated, render issues no draw at all, even with every flag on.
    EXPECT_EQ(drawCount(), 0u);
}

TEST(PostGLTest, SetupFailsWithoutACompositeProgram)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    // The programs were already built; taking out just this one composite variant is enough for
    // setup to report failure.
    programRegistry().remove("post/blit_dof_glow");
    BlitEngine engine;
    EXPECT_FALSE(engine.setup("hos_gradient", world.width, world.height));
}

TEST(PostGLTest, FramesThroughEachConfiguration)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    BlitEngine engine;
    ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height)) << world.gl.logText();
    // Sharp around the box (5..7 units away), fully blurred 4.5 units further.
    postworld::partLook(engine, 0.03f, 6.0f, 1.5f, 6.0f);

    // Holds the "none" frame; "none" comes first in configurations, so every later frame has
    // something to be compared with.
    std::vector<uint8_t> plain;
    for (const postworld::Configuration& c : postworld::configurations) {
        SCOPED_TRACE(c.name);
        postworld::configure(engine, c);
        c.applyFocus(engine, 6.0f, 1.5f, 6.0f);
        // Only the moving configuration shifts the previous camera by 0.4 units; every other one
        // gets a zero shift and therefore no motion.
        world.setCamera(engine, c.moving() ? 0.4f : 0.0f);
        world.device->resetDevice();
        engine.render(*world.device);
        const std::vector<uint8_t> frame = postworld::readBackbuffer(world.width, world.height);
        postworld::writePNG(c.name, world.width, world.height, frame);

        // ASSERT stops at the first non-finite texel, so a NaN-filled target gives one failure
        // rather than one per texel.
        for (const char* name : {"ssao_buffer", "blur_color", "dof_color"})
            for (float texel : postworld::readTexture(name))
                ASSERT_TRUE(std::isfinite(texel)) << name;
        // Thresholds are on the 0 to 255 luminance scale; the lamp's HDR emission (up to 6) makes
        // it the brightest spot.
        EXPECT_GT(luminanceAt(frame, world.lampPixel), 200.0f) << "the lamp is bright";
        EXPECT_GT(luminanceAt(frame, world.openFloorPixel), 40.0f) << "the lit floor has colour";
        EXPECT_GT(luminanceAt(frame, world.skyPixel), 3.0f) << "the dusk sky is not black";
        if (c.name == std::string("none"))
            plain = frame;
        else
            EXPECT_NE(frame, plain) << "the effect changes the frame";
    }
    EXPECT_FALSE(hasGLErrorLine(world.gl.logText())) << world.gl.logText();
    // Every sampler the engines bind is one the shaders declare, with its texture present.
    EXPECT_EQ(world.gl.logText().find("missing texture"), std::string::npos) << world.gl.logText();
}

TEST(PostGLTest, SSAODarkensTheCreaseAndLeavesTheOpenFloor)
{
    ReadyWorld world;
    ASSERT_TRUE(world.ready());
    BlitEngine engine;
    ASSERT_TRUE(engine.setup("hos_gradient", world.width, world.height));
    world.setCamera(engine);
    // SSAO radius in view-space units, set before the one render whose targets are read back
    // below.
    engine.ssao()->radius = 0.5f;
    engine.render(*world.device);
    const std::vector<float> lit = postworld::readTexture("light_accumulation");
    const std::vector<float> occluded = postworld::readTexture("ssao_buffer");
    // Green channel of the same pixel in both full-size float textures: index (y * width + x) * 4
    // + 1.
    auto ratio = [&](std::array<int, 2> p) {
        const size_t i = (size_t(p[1]) * world.width + p[0]) * 4 + 1;
        return occluded[i] / lit[i];
    };
    EXPECT_LT(ratio(world.creasePixel), 0.85f) << "contact between box and floor darkens";
    EXPECT_GT(ratio(world.openFloorPixel), 0.95f) << "open floor stays lit";
    // ssao_buffer is RGBA16F and light_accumulation RGBA32F, so an unchanged pixel is only equal
    // to within half-float rounding, hence the 1e-3 tolerance.
    EXPECT_NEAR(ratio(world.skyPixel), 1.0f, 1e-3f) << "the sky passes unchanged (half floats)";

    // Writes a grey image of the per-pixel factor, for viewing alongside the frames.
    postworld::writeOcclusionPNG("ssao_factor", world.width, world.height);
}
