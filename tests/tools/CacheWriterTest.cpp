// A part's tuning cache written by CacheWriter and read back from the gzip file the way the parts
// read it: the preamble through the engine's CachePreamble (the blit engine tuned through the
// engine's own effects), then the part's own blocks -- stored envelopes by Envelope::read, raw
// floats -- with nothing left over; and a preamble that cannot be written fails the save.
#include "CacheWriter.h"
#include "core/Stream.h"
#include "post/BlitEngine.h"
#include "post/CachePreamble.h"
#include "post/MultiPassEngine.h"
#include "scene/Envelope.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tools;

TEST(CacheWriterTest, ACacheReadsBackBlockByBlockInTheScenesOrder)
{
    ScopedWorkDir work;
    const Ref<BlitEngine> blit = tuningBlitEngine();
    blit->lutFade = 0.3f;
    blit->dofParams[1] = 12.0f;
    blit->gammaParams[1] = 2.2f;
    blit->flags[BlitEngine::FlagGlow] = 1;
    blit->flags[BlitEngine::FlagDepthOfField] = 1;
    blit->passCounts[0] = 2;
    storedEffect<GlowEngine>(*blit, BlitEngine::SlotGlow).color[3] = 0.8f;
    storedEffect<LightStreaksEngine>(*blit, BlitEngine::SlotLightStreaks).weights[1][3] = 0.01f;
    storedEffect<SSAOEngine>(*blit, BlitEngine::SlotSSAO).radius = 0.35f;
    storedEffect<RadialBlurEngine>(*blit, BlitEngine::SlotRadialBlur).origin[0] = 0.4f;

    CachePreamble preamble;
    preamble.blitEngine = blit;
    preamble.cameraSelect
        = tuningEnvelope({{64, 2, Envelope::ShapeStepped},
                          {0, 0, Envelope::ShapeStepped},
                          {32, 1, Envelope::ShapeStepped}},
                         Envelope::BehaviorConstant, Envelope::BehaviorRepeat);
    preamble.detailParams[0] = 0.5f;
    preamble.detailParams[1] = 8.0f;
    preamble.exposure
        = tuningEnvelope({{0, 0.6f, Envelope::ShapeHermite}, {100, 1.1f, Envelope::ShapeHermite}});
    preamble.exposure->getLastKey()->param[1] = 0.25f;
    // A part's own blocks after the preamble.
    const Ref<Envelope> own = tuningEnvelope({{4, 1}, {12, 3}});
    ASSERT_TRUE(
        CacheWriter().preamble(preamble).envelope(*own).floats({1.5f, -2.0f}).save("part.dat"));

    InputStream in;
    ASSERT_TRUE(in.open("part.dat"));
    CachePreamble read;
    read.blitEngine = tuningBlitEngine();
    ASSERT_TRUE(read.read(in));
    BlitEngine& engine = *read.blitEngine;
    EXPECT_EQ(engine.lutFade, 0.3f);
    EXPECT_EQ(engine.dofParams[1], 12.0f);
    EXPECT_EQ(engine.gammaParams[1], 2.2f);
    EXPECT_EQ(engine.passCounts[0], 2);
    EXPECT_EQ(engine.programIndex, 6); // glow and depth of field
    EXPECT_EQ(storedEffect<GlowEngine>(engine, BlitEngine::SlotGlow).color[3], 0.8f);
    const auto& streaks = storedEffect<LightStreaksEngine>(engine, BlitEngine::SlotLightStreaks);
    EXPECT_EQ(streaks.weights[1][3], 0.01f);
    EXPECT_EQ(streaks.directions[1][0], -1.0f);
    EXPECT_EQ(storedEffect<SSAOEngine>(engine, BlitEngine::SlotSSAO).radius, 0.35f);
    EXPECT_EQ(storedEffect<SSAOEngine>(engine, BlitEngine::SlotSSAO).far, 1024.0f);
    EXPECT_EQ(storedEffect<RadialBlurEngine>(engine, BlitEngine::SlotRadialBlur).origin[0], 0.4f);
    EXPECT_EQ(storedEffect<RadialBlurEngine>(engine, BlitEngine::SlotRadialBlur).color[3], 2.0f);

    const Envelope& select = *read.cameraSelect;
    EXPECT_EQ(select.getKeyCount(), 3);
    EXPECT_EQ(select.postBehavior, Envelope::BehaviorRepeat);
    EXPECT_EQ(select.evaluate(40), 1.0f); // keys given out of order come back sorted
    EXPECT_EQ(select.getFirstKey()->next->time, 32.0f);
    EXPECT_EQ(read.detailParams[0], 0.5f);
    EXPECT_EQ(read.detailParams[1], 8.0f);
    EXPECT_EQ(read.exposure->getLastKey()->param[1], 0.25f);
    EXPECT_EQ(read.exposure->getLastKey()->shape, Envelope::ShapeHermite);
    EXPECT_FLOAT_EQ(read.exposure->evaluate(50), preamble.exposure->evaluate(50));

    Envelope readOwn;
    ASSERT_TRUE(readOwn.read(in));
    EXPECT_EQ(readOwn.evaluate(8), 2.0f);
    float values[2];
    ASSERT_TRUE(in.readFloat(values[0]) && in.readFloat(values[1]));
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -2.0f);
    EXPECT_TRUE(in.atEnd());
}

// A generator that forgets an envelope of the preamble must not leave a cache the part cannot read.
TEST(CacheWriterTest, APreambleThatCannotBeWrittenFailsTheSave)
{
    ScopedWorkDir work;
    CachePreamble preamble;
    preamble.blitEngine = tuningBlitEngine();
    preamble.cameraSelect = tuningEnvelope({{0, 0}});
    CacheWriter cache;
    cache.preamble(preamble).floats({1.0f});
    EXPECT_FALSE(cache.save("part.dat"));
    EXPECT_FALSE(std::filesystem::exists("part.dat"));
}
