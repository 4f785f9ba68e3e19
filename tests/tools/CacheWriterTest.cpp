// A scene's tuning cache written by CacheWriter and read back from the gzip file the way the
// scenes read it: the "BLIT" block and its effect blocks by the engine's BlitEngine, stored
// envelopes by Envelope::read, raw floats, nothing left over. The blit block's bytes are the
// engine's own: what the engine reads it writes back unchanged.
#include "CacheWriter.h"
#include "core/Stream.h"
#include "post/BlitEngine.h"
#include "post/MultiPassEngine.h"
#include "scene/Envelope.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A blit engine whose effect slots hold effects, so the values read stay where a test sees them.
struct ReadingEngine {
    ReadingEngine()
    {
        engine->effects[BlitEngine::SlotBlur] = new BlurEngine(nullptr);
        engine->effects[BlitEngine::SlotGlow] = glow = new GlowEngine(nullptr);
        engine->effects[BlitEngine::SlotLightStreaks] = streaks = new LightStreaksEngine(nullptr);
        engine->effects[BlitEngine::SlotSSAO] = ssao = new SSAOEngine();
        engine->effects[BlitEngine::SlotMotionBlur] = new MotionBlurEngine(nullptr);
        engine->effects[BlitEngine::SlotRadialBlur] = radial = new RadialBlurEngine(nullptr);
    }
    Ref<BlitEngine> engine = new BlitEngine();
    GlowEngine* glow;
    LightStreaksEngine* streaks;
    SSAOEngine* ssao;
    RadialBlurEngine* radial;
};

BlitBlock tunedBlit()
{
    BlitBlock blit;
    blit.lutFade = 0.3f;
    blit.dofParams[1] = 12.0f;
    blit.gammaParams[1] = 2.2f;
    blit.flags[BlitBlock::Glow] = 1;
    blit.flags[BlitBlock::DepthOfField] = 1;
    blit.passCounts[0] = 2;
    blit.glow.color[3] = 0.8f;
    blit.lightStreaks.weights[1][3] = 0.01f;
    blit.ssao.radius = 0.35f;
    blit.radialBlur.origin[0] = 0.4f;
    return blit;
}

} // namespace

TEST(CacheWriterTest, ACacheReadsBackBlockByBlockInTheScenesOrder)
{
    ScopedWorkDir work;
    const Ref<Envelope> cameraSelect
        = tuningEnvelope({{64, 2, Envelope::ShapeStepped},
                          {0, 0, Envelope::ShapeStepped},
                          {32, 1, Envelope::ShapeStepped}},
                         Envelope::BehaviorConstant, Envelope::BehaviorRepeat);
    const Ref<Envelope> exposure
        = tuningEnvelope({{0, 0.6f, Envelope::ShapeHermite}, {100, 1.1f, Envelope::ShapeHermite}});
    exposure->getLastKey()->param[1] = 0.25f;
    ASSERT_TRUE(CacheWriter()
                    .blit(tunedBlit())
                    .envelope(*cameraSelect)
                    .floats({0.5f, 8.0f})
                    .envelope(*exposure)
                    .save("intro.dat"));

    InputStream in;
    ASSERT_TRUE(in.open("intro.dat"));
    ReadingEngine reading;
    const BlitEngine& blit = *reading.engine;
    ASSERT_TRUE(reading.engine->read(in));
    EXPECT_EQ(blit.lutFade, 0.3f);
    EXPECT_EQ(blit.dofParams[1], 12.0f);
    EXPECT_EQ(blit.gammaParams[1], 2.2f);
    EXPECT_EQ(blit.passCounts[0], 2);
    EXPECT_EQ(blit.programIndex, 6); // glow and depth of field
    EXPECT_EQ(reading.glow->color[3], 0.8f);
    EXPECT_EQ(reading.streaks->weights[1][3], 0.01f);
    EXPECT_EQ(reading.streaks->directions[1][0], -1.0f);
    EXPECT_EQ(reading.ssao->radius, 0.35f);
    EXPECT_EQ(reading.ssao->far, 1024.0f);
    EXPECT_EQ(reading.radial->origin[0], 0.4f);
    EXPECT_EQ(reading.radial->color[3], 2.0f);

    Envelope select, readExposure;
    ASSERT_TRUE(select.read(in));
    float detail[2];
    ASSERT_TRUE(in.readFloat(detail[0]) && in.readFloat(detail[1]));
    EXPECT_EQ(detail[1], 8.0f);
    ASSERT_TRUE(readExposure.read(in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(select.getKeyCount(), 3);
    EXPECT_EQ(select.postBehavior, Envelope::BehaviorRepeat);
    EXPECT_EQ(select.evaluate(40), 1.0f); // keys given out of order come back sorted
    EXPECT_EQ(select.getFirstKey()->next->time, 32.0f);
    EXPECT_EQ(readExposure.getLastKey()->param[1], 0.25f);
    EXPECT_EQ(readExposure.getLastKey()->shape, Envelope::ShapeHermite);
    EXPECT_FLOAT_EQ(readExposure.evaluate(50), exposure->evaluate(50));
}

TEST(CacheWriterTest, TheBlitBlockHasTheEnginesOwnBytes)
{
    const struct {
        const char* name;
        BlitBlock block;
    } cases[] = {{"construction values", BlitBlock()}, {"tuned", tunedBlit()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputStream written;
        writeBlitBlock(written, c.block);
        InputStream in(written.data());
        ReadingEngine reading;
        ASSERT_TRUE(reading.engine->read(in));
        EXPECT_TRUE(in.atEnd());
        OutputStream rewritten;
        ASSERT_TRUE(reading.engine->write(rewritten));
        EXPECT_EQ(rewritten.data(), written.data());
    }
}
