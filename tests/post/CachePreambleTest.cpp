// The head of every part's cache, without a GL context: written, then read back equal, block for
// block the blit engine's own bytes, leaving the stream at the part's blocks; a short or
// damaged head changes nothing of the record but the blit engine; no head without its envelopes.
#include "post/CachePreamble.h"

#include "post/MultiPassEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Ref<Envelope> envelopeOf(std::initializer_list<std::pair<float, float>> keys, int32_t shape)
{
    Ref<Envelope> envelope = new Envelope();
    for (const auto& k : keys) {
        EnvelopeKey* key = new EnvelopeKey();
        key->time = k.first;
        key->value = k.second;
        key->shape = shape;
        envelope->addKey(key);
    }
    return envelope;
}

// A preamble whose every block differs from the construction values.
CachePreamble tunedPreamble()
{
    CachePreamble p;
    p.blitEngine = new BlitEngine();
    p.blitEngine->addStandIns();
    BlitEngine& blit = *p.blitEngine;
    blit.lutFade = 0.25f;
    blit.dofParams[2] = 160.0f;
    blit.noiseParams[2] = 0.035f;
    blit.flags[BlitEngine::FlagGlow] = 1;
    blit.passCounts[1] = 3;
    static_cast<GlowEngine&>(*blit.effects[BlitEngine::SlotGlow]).color[0] = 0.6f;
    static_cast<SSAOEngine&>(*blit.effects[BlitEngine::SlotSSAO]).radius = 0.4f;
    p.cameraSelect = envelopeOf({{0, 0}, {16, 1}, {32, 2}}, Envelope::ShapeStepped);
    p.detailParams[0] = 8.0f;
    p.detailParams[1] = 0.5f;
    p.exposure = envelopeOf({{0, 0}, {8, 1}}, Envelope::ShapeLinear);
    return p;
}

std::vector<uint8_t> bytesOf(const CachePreamble& preamble)
{
    OutputStream out;
    EXPECT_TRUE(preamble.write(out));
    return out.data();
}

} // namespace

TEST(CachePreambleTest, WrittenThenReadBackItIsTheSamePreamble)
{
    const CachePreamble written = tunedPreamble();
    OutputStream out;
    ASSERT_TRUE(written.write(out));
    out.writeFloat(42.0f); // the part's own blocks follow

    // The head starts with the blit engine's own block.
    OutputStream blitBytes;
    ASSERT_TRUE(written.blitEngine->write(blitBytes));
    ASSERT_GT(out.data().size(), blitBytes.data().size());
    EXPECT_TRUE(std::equal(blitBytes.data().begin(), blitBytes.data().end(), out.data().begin()));

    for (bool setUp : {true, false}) {
        SCOPED_TRACE(setUp ? "into an engine with its effects" : "into no engine");
        InputStream in(out.data());
        CachePreamble read;
        if (setUp) {
            read.blitEngine = new BlitEngine();
            read.blitEngine->addStandIns();
        }
        ASSERT_TRUE(read.read(in));
        ASSERT_TRUE(read.blitEngine && read.cameraSelect && read.exposure);
        float next = 0;
        ASSERT_TRUE(in.readFloat(next));
        EXPECT_EQ(next, 42.0f);
        EXPECT_TRUE(in.atEnd());

        EXPECT_EQ(read.detailParams[0], 8.0f);
        EXPECT_EQ(read.detailParams[1], 0.5f);
        EXPECT_EQ(read.blitEngine->lutFade, 0.25f);
        EXPECT_EQ(read.blitEngine->passCounts[1], 3);
        EXPECT_EQ(read.cameraSelect->evaluate(20), 1.0f);
        EXPECT_EQ(read.exposure->evaluate(4), 0.5f);
        // With the effects present every value comes back, so it writes the same bytes again.
        if (setUp) {
            EXPECT_EQ(bytesOf(read), bytesOf(written));
        }
    }
}

TEST(CachePreambleTest, AShortHeadLeavesTheEnvelopesAndDetailAsTheyWere)
{
    const std::vector<uint8_t> whole = bytesOf(tunedPreamble());
    const Ref<Envelope> select = new Envelope(), exposure = new Envelope();
    for (size_t cut : {size_t(0), size_t(3), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        InputStream in(std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
        CachePreamble read;
        read.cameraSelect = select;
        read.exposure = exposure;
        EXPECT_FALSE(read.read(in));
        EXPECT_EQ(read.cameraSelect, select);
        EXPECT_EQ(read.exposure, exposure);
        EXPECT_EQ(read.detailParams[0], 1.0f);
        EXPECT_EQ(read.detailParams[1], 1.0f);
    }
}

TEST(CachePreambleTest, NothingIsWrittenWithoutTheEngineAndBothEnvelopes)
{
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        CachePreamble p = tunedPreamble();
        if (missing == 0)
            p.blitEngine = nullptr;
        else if (missing == 1)
            p.cameraSelect = nullptr;
        else
            p.exposure = nullptr;
        OutputStream out;
        EXPECT_FALSE(p.write(out));
        EXPECT_TRUE(out.data().empty());
    }
}
