// A scene's tuning cache written by CacheWriter and read back from the gzip file in the order the
// scenes read it: the "BLIT" block field by field with its effect blocks in slot order, stored
// envelopes through Envelope::read, raw floats, and nothing left over.
#include "CacheWriter.h"
#include "Stream.h"
#include "scene/Envelope.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

void expectFloats(InputStream& in, std::initializer_list<float> values)
{
    for (float expected : values) {
        float value = 0;
        ASSERT_TRUE(in.readFloat(value));
        EXPECT_EQ(value, expected);
    }
}

} // namespace

TEST(CacheWriterTest, ACacheReadsBackBlockByBlockInTheScenesOrder)
{
    ScopedWorkDir work;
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
    const Ref<Envelope> cameraSelect
        = tuningEnvelope({{64, 2, Envelope::ShapeStepped},
                          {0, 0, Envelope::ShapeStepped},
                          {32, 1, Envelope::ShapeStepped}},
                         Envelope::BehaviorConstant, Envelope::BehaviorRepeat);
    const Ref<Envelope> exposure
        = tuningEnvelope({{0, 0.6f, Envelope::ShapeHermite}, {100, 1.1f, Envelope::ShapeHermite}});
    exposure->getLastKey()->param[1] = 0.25f;
    ASSERT_TRUE(CacheWriter()
                    .blit(blit)
                    .envelope(*cameraSelect)
                    .floats({0.5f, 8.0f})
                    .envelope(*exposure)
                    .save("intro.dat"));

    InputStream in;
    ASSERT_TRUE(in.open("intro.dat"));
    ASSERT_TRUE(in.readTag("BLIT"));
    expectFloats(in, {0.3f, 0, 0, 0, 0, 1.0f, 12.0f, 2.0f, 0, 1.0f, 2.2f, 0, 0, 0});
    uint8_t flags[7];
    ASSERT_TRUE(in.read(flags, 7));
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[4], 1);
    EXPECT_EQ(flags[2] + flags[5] + flags[6], 0);
    int32_t passes[7];
    for (int32_t& p : passes)
        ASSERT_TRUE(in.readInt32(p));
    EXPECT_EQ(passes[0], 2);
    EXPECT_EQ(passes[6], 1);
    // The effects in slot order: blur, glow, light streaks, SSAO, motion blur, radial blur.
    EXPECT_TRUE(in.readTag("BLUR"));
    ASSERT_TRUE(in.readTag("GLOW"));
    expectFloats(in, {0.5f, 0.5f, 0.5f, 0.8f});
    ASSERT_TRUE(in.readTag("LSTK"));
    expectFloats(in,
                 {0.5f, 0.5f, 0.5f, 2.0f, 1, 1, -1, 1, 0.25f, 0.1875f, 0.125f, 0.06f, 0.25f,
                  0.1875f, 0.125f, 0.01f});
    ASSERT_TRUE(in.readTag("SSAO"));
    expectFloats(in, {1.0f, 1024.0f, 0.35f, 0, 1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(in.readTag("MOTB"));
    ASSERT_TRUE(in.readTag("RADB"));
    expectFloats(in, {0.5f, 0.5f, 0.5f, 2.0f, 0.4f, 0.5f, 0, 1.0f});

    Envelope select, readExposure;
    ASSERT_TRUE(select.read(in));
    expectFloats(in, {0.5f, 8.0f});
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
