// The stored parameter blocks of the blit engine and its effects, and the composite choice,
// without a GL context: effects built with no program never touch GL until initiated.
#include "post/BlitEngine.h"
#include "core/Rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Writes one effect's block to a fresh stream and returns its bytes. A failed write marks the test
// failed but still returns what was written, so the caller's comparisons still run.
std::vector<uint8_t> bytesOf(MultiPassEngine& effect)
{
    OutputStream out;
    EXPECT_TRUE(effect.write(out));
    return out.data();
}

// Every effect kind, with its tag, block size and a way to give it non-default values.
struct EffectCase {
    const char* name;
    const char* tag;
    // The whole block in bytes: the 4-byte tag plus the floats that kind stores. For example, SSAO
    // is 4 + 8 * 4 = 36. Blur and motion blur store only the tag.
    size_t size;
    // Builds a fresh effect with no program, so every use starts from construction values and
    // never touches GL.
    std::function<Ref<MultiPassEngine>()> make;
    // Sets values that differ from construction, so a read or write that dropped a field would
    // show up as different bytes.
    std::function<void(MultiPassEngine&)> change;
};

const EffectCase effectCases[] = {
    {"SSAO", "SSAO", 4 + 8 * 4, [] { return Ref<MultiPassEngine>(new SSAOEngine()); },
     [](MultiPassEngine& e) {
         auto& s = static_cast<SSAOEngine&>(e);
         // The comma operator chains eight separate assignments, one for each float of the SSAO
         // block.
         s.near = 0.25f, s.far = 300.0f, s.radius = 0.6f, s.attBias = 0.05f, s.attScale = 3.0f,
         s.attPower = 2.0f, s.giScale = 1.5f, s.depthScale = 0.75f;
     }},
    {"glow", "GLOW", 4 + 4 * 4, [] { return Ref<MultiPassEngine>(new GlowEngine(nullptr)); },
     [](MultiPassEngine& e) {
         // The glow block's four floats after the tag. The last one is above one, so the round
         // trip also shows that such a value comes back unchanged.
         float c[4] = {0.9f, 0.8f, 0.7f, 1.25f};
         std::memcpy(static_cast<GlowEngine&>(e).color, c, sizeof(c));
     }},
    {"radial blur", "RADB", 4 + 8 * 4,
     [] { return Ref<MultiPassEngine>(new RadialBlurEngine(nullptr)); },
     [](MultiPassEngine& e) {
         auto& r = static_cast<RadialBlurEngine&>(e);
         // Only some of the eight radial-blur floats change. The rest keep their construction
         // values, and these must also survive the round trip.
         r.color[3] = 3.5f, r.origin[0] = 0.25f, r.origin[1] = 0.8f, r.radialParams[0] = 0.1f,
         r.radialParams[1] = 1.7f;
     }},
    {"blur", "BLUR", 4, [] { return Ref<MultiPassEngine>(new BlurEngine(nullptr)); },
     [](MultiPassEngine&) {}},
    {"light streaks", "LSTK", 4 + 16 * 4,
     [] { return Ref<MultiPassEngine>(new LightStreaksEngine(nullptr)); },
     [](MultiPassEngine& e) {
         auto& l = static_cast<LightStreaksEngine&>(e);
         // Touches entries past the first row of the streak arrays, so fields deep in the 64-byte
         // body are covered too.
         l.color[0] = 0.3f, l.directions[1][0] = 0.5f, l.directions[1][1] = -2.0f,
         l.weights[1][3] = 0.01f, l.weights[0][0] = 0.4f;
     }},
    {"motion blur", "MOTB", 4, [] { return Ref<MultiPassEngine>(new MotionBlurEngine(nullptr)); },
     [](MultiPassEngine&) {}},
};

// The block of an effect of this kind holding the case's non-default values.
std::vector<uint8_t> changedBlock(const EffectCase& c)
{
    // Both the round-trip test and the truncation test start from this block, so every byte they
    // check carries a changed value.
    Ref<MultiPassEngine> changed = c.make();
    c.change(*changed);
    return bytesOf(*changed);
}

} // namespace

TEST(PostBlockTest, EveryEffectBlockRoundTripsByteForByte)
{
    for (const EffectCase& c : effectCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> written = changedBlock(c);
        // A size equal to the case's size catches an extra or missing field. The tag check below
        // pins the first four bytes.
        ASSERT_EQ(written.size(), c.size);
        EXPECT_EQ(0, std::memcmp(written.data(), c.tag, 4));

        // The copy starts from construction values, so equal bytes after reading prove that read
        // set every changed field.
        Ref<MultiPassEngine> copy = c.make();
        InputStream in(written);
        ASSERT_TRUE(copy->read(in));
        // The read consumed exactly the block, which leaves any block that follows it in the
        // stream intact.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(bytesOf(*copy), written);
    }
}

TEST(PostBlockTest, EffectBlocksRefuseAWrongTagOrShortDataAndKeepTheirValues)
{
    for (const EffectCase& c : effectCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> block = changedBlock(c);

        // Every truncation, from no bytes to one short of the block.
        for (size_t length = 0; length < block.size(); ++length) {
            // A fresh target for each length. Its bytes before the read are the reference for
            // "left unchanged".
            Ref<MultiPassEngine> target = c.make();
            const std::vector<uint8_t> before = bytesOf(*target);
            InputStream in(std::vector<uint8_t>(block.begin(), block.begin() + long(length)));
            EXPECT_FALSE(target->read(in)) << length << " bytes";
            // A refused read leaves the stream where it started, so another reader can try the
            // same bytes.
            EXPECT_EQ(in.tell(), 0u) << "nothing consumed at " << length << " bytes";
            EXPECT_EQ(bytesOf(*target), before) << length << " bytes";
        }

        std::vector<uint8_t> wrongTag = block;
        // Flipping 0x20 changes the case of the tag's first upper-case ASCII letter, giving a tag
        // that is close to the real one but not equal.
        wrongTag[0] ^= 0x20;
        Ref<MultiPassEngine> target = c.make();
        InputStream in(wrongTag);
        EXPECT_FALSE(target->read(in));
        EXPECT_EQ(in.tell(), 0u);
    }
}

TEST(PostBlockTest, EffectsDoNotReadEachOthersBlocks)
{
    for (const EffectCase& writer : effectCases)
        for (const EffectCase& reader : effectCases) {
            // Every ordered pair of distinct kinds must fail, 6 x 5 = 30 reads. This includes blur
            // and motion blur, whose blocks hold nothing but a tag.
            if (std::strcmp(writer.tag, reader.tag) == 0)
                continue;
            Ref<MultiPassEngine> source = writer.make();
            InputStream in(bytesOf(*source));
            Ref<MultiPassEngine> target = reader.make();
            EXPECT_FALSE(target->read(in)) << reader.name << " reading " << writer.name;
        }
}

namespace {
// The blit engine's version of bytesOf: a failed write is reported and the bytes are still
// returned.
std::vector<uint8_t> blitBytes(BlitEngine& engine)
{
    OutputStream out;
    EXPECT_TRUE(engine.write(out));
    return out.data();
}

// The "BLIT" fields: tag, lutFade, distort, dof, gamma, noise, flags, pass counts.
const size_t blitFieldBytes = 4 + 4 + 16 + 16 + 8 + 12 + 7 + 28;
// The six effect blocks in the order the tags list below: 36 + 20 + 36 + 4 + 68 + 4 = 168 bytes.
const size_t effectBlockBytes = (4 + 32) + (4 + 16) + (4 + 32) + 4 + (4 + 64) + 4;
// Tag through noise is 4 + 4 + 16 + 16 + 8 + 12 = 60, so the seven one-byte flags sit at offsets
// 60 to 66. The pass counts start at 67 as seven 4-byte values, which makes 95 field bytes in all.
const size_t flagsOffset = 4 + 4 + 16 + 16 + 8 + 12;
const size_t passCountsOffset = flagsOffset + 7;

// Flags 1 and 4 are glow and depth of field by the composite table below, which is why the round
// trip expects programIndex 6.
void changeBlit(BlitEngine& e)
{
    e.lutFade = 0.3f;
    e.distortParams[0] = 0.01f, e.distortParams[2] = 4.0f;
    e.dofParams[0] = 12.0f, e.dofParams[2] = 40.0f;
    e.gammaParams[1] = 2.2f;
    e.noiseParams[2] = 0.04f;
    e.flags[1] = 1, e.flags[4] = 1;
    e.passCounts[0] = 2, e.passCounts[2] = 5;
}
} // namespace

TEST(PostBlockTest, BlitBlockCarriesEveryEffectBlockInOrderAndRoundTrips)
{
    BlitEngine original;
    changeBlit(original);
    const std::vector<uint8_t> written = blitBytes(original);
    // 95 field bytes plus 168 effect bytes give a 263-byte block.
    ASSERT_EQ(written.size(), blitFieldBytes + effectBlockBytes);
    EXPECT_EQ(0, std::memcmp(written.data(), "BLIT", 4));
    // The effect blocks follow in slot order 0, 1, 2, 4, 5, 6.
    const char* tags[] = {"BLUR", "GLOW", "LSTK", "SSAO", "MOTB", "RADB"};
    // The same block sizes as in effectCases, reordered by slot.
    const size_t sizes[] = {4, 20, 68, 36, 4, 36};
    size_t at = blitFieldBytes;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(0, std::memcmp(written.data() + at, tags[i], 4)) << tags[i];
        at += sizes[i];
    }

    BlitEngine copy;
    InputStream in(written);
    ASSERT_TRUE(copy.read(in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(blitBytes(copy), written);
    EXPECT_EQ(copy.programIndex, 6); // glow + depth of field, recomputed by read
}

TEST(PostBlockTest, BlitBlockRefusesWrongTagAndEveryShortLength)
{
    BlitEngine source;
    changeBlit(source);
    const std::vector<uint8_t> written = blitBytes(source);
    // Every truncation must be refused. Unlike an effect block, the blit read may consume part of
    // a short stream, so the only check is that it stays within the given bytes.
    for (size_t length = 0; length < written.size(); ++length) {
        BlitEngine target;
        InputStream in(std::vector<uint8_t>(written.begin(), written.begin() + long(length)));
        EXPECT_FALSE(target.read(in)) << length << " bytes";
        EXPECT_LE(in.tell(), length);
    }
    std::vector<uint8_t> wrong = written;
    // Index 3 is the tag's last byte, so the first three letters still match.
    wrong[3] = 'X';
    BlitEngine target;
    InputStream in(wrong);
    EXPECT_FALSE(target.read(in));
}

// Damaged values are clamped instead of refused: each read succeeds. A nonzero flag becomes 1, -3
// becomes 0, 1 << 30 becomes 64, and 9 is kept.
TEST(PostBlockTest, BlitBlockClampsDamagedFlagsAndPassCounts)
{
    const struct {
        const char* name;
        size_t offset;
        int32_t stored;
        bool isFlag;
        int32_t expected;
    } cases[] = {
        {"flag 1 = 7 is on", flagsOffset + 1, 7, true, 1},
        {"flag 4 = 255 is on", flagsOffset + 4, 255, true, 1},
        {"negative blur count", passCountsOffset + 0, -3, false, 0},
        {"huge glow count", passCountsOffset + 4, 1 << 30, false, 64},
        {"streaks count kept", passCountsOffset + 8, 9, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlitEngine source;
        // Starts from a default engine's bytes and overwrites one field in place at its offset.
        std::vector<uint8_t> bytes = blitBytes(source);
        if (c.isFlag)
            bytes[c.offset] = uint8_t(c.stored);
        else
            std::memcpy(&bytes[c.offset], &c.stored, 4); // little-endian host
        BlitEngine target;
        InputStream in(bytes);
        ASSERT_TRUE(target.read(in));
        if (c.isFlag)
            EXPECT_EQ(target.flags[c.offset - flagsOffset], c.expected);
        else
            EXPECT_EQ(target.passCounts[(c.offset - passCountsOffset) / 4], c.expected);
    }
}

TEST(PostBlockTest, CompositeChosenForEachFlagCombination)
{
    // Flags: [1] glow, [2] streaks, [4] depth of field, [5] motion instead of the dof blur,
    // [6] radial blur. [0] and [3] are stored and ignored.
    const struct {
        const char* name;
        uint8_t flags[7];
        const char* program;
    } cases[] = {
        {"nothing", {0, 0, 0, 0, 0, 0, 0}, "post/blit"},
        {"unused flags only", {1, 0, 0, 1, 0, 0, 0}, "post/blit"},
        {"glow", {0, 1, 0, 0, 0, 0, 0}, "post/blit_glow"},
        {"streaks", {0, 0, 1, 0, 0, 0, 0}, "post/blit_glow"},
        {"radial", {0, 0, 0, 0, 0, 0, 1}, "post/blit_glow"},
        {"all glow types", {0, 1, 1, 0, 0, 0, 1}, "post/blit_glow"},
        {"dof", {0, 0, 0, 0, 1, 0, 0}, "post/blit_dof"},
        {"motion blur", {0, 0, 0, 0, 1, 1, 0}, "post/blit_dof"},
        {"motion flag without dof", {0, 0, 0, 0, 0, 1, 0}, "post/blit"},
        {"dof and glow", {0, 1, 0, 0, 1, 0, 0}, "post/blit_dof_glow"},
        {"dof and streaks", {0, 0, 1, 0, 1, 0, 0}, "post/blit_dof_glow"},
        {"motion and radial", {0, 0, 0, 0, 1, 1, 1}, "post/blit_dof_glow"},
        {"everything", {1, 1, 1, 1, 1, 1, 1}, "post/blit_dof_glow"},
    };
    // compositeIndex turns the seven flag bytes into an index into compositeNames. Motion without
    // depth of field, or only flags 0 and 3, still gives the plain blit.
    for (const auto& c : cases)
        EXPECT_STREQ(BlitEngine::compositeNames[BlitEngine::compositeIndex(c.flags)], c.program)
            << c.name;
}

TEST(PostBlockTest, BlitNoiseFollowsTheMultiplicativeSequenceFromItsSeed)
{
    // Reference: state x 16807 mod 2^32 from 0x12345678, top 23 bits as the mantissa of [2, 4),
    // minus 3.
    uint32_t reference = 0x12345678u;
    BlitEngine engine;
    for (int i = 0; i < 1000; ++i) {
        // The 64-bit product cannot overflow, and taking it mod 2^32 keeps the low 32 bits, the
        // same as uint32 wraparound.
        reference = uint32_t(uint64_t(reference) * 16807u % 4294967296u);
        // With the mantissa fraction m in [0, 1), 2(1 + m) - 3 = 2m - 1 lies in [-1, 1). This is
        // the range the two asserts below check.
        const double expected = 2.0 * (1.0 + double(reference >> 9) / double(1u << 23)) - 3.0;
        const float value = engine.nextNoise();
        ASSERT_EQ(double(value), expected) << "step " << i;
        ASSERT_GE(value, -1.0f);
        ASSERT_LT(value, 1.0f);
    }
    // After 1000 draws the stored seed equals the reference state, so each draw advances the
    // sequence exactly one step.
    EXPECT_EQ(engine.noiseSeed, reference);
}

TEST(PostBlockTest, SSAOKernelSpansSixteenPixelsAndWeighsNearSamplesMore)
{
    float samples[48];
    // A 256 x 128 target, so pixel offsets are divided by 256 across and by 128 down.
    SSAOEngine::computeSamples(256, 128, samples);
    // The test expects computeSamples to draw u and then v from an Rng seeded with 1, in this
    // order.
    Rng rng(1);
    for (int k = 0; k < 16; ++k) {
        // Example: u = v = 8 gives a weight of 1 - sqrt(128) / sqrt(512) = 1 - 0.5 = 0.5.
        const float u = 16.0f * rng.next(), v = 16.0f * rng.next();
        EXPECT_FLOAT_EQ(samples[3 * k], u / 256.0f) << k;
        EXPECT_FLOAT_EQ(samples[3 * k + 1], v / 128.0f) << k;
        // Weight 1 at the centre falling to 0 at the kernel's corner, sqrt(512) pixels out.
        EXPECT_FLOAT_EQ(samples[3 * k + 2], 1.0f - std::sqrt(u * u + v * v) / std::sqrt(512.0f)) << k;
        EXPECT_GE(samples[3 * k + 2], 0.0f);
        EXPECT_LE(samples[3 * k + 2], 1.0f);
    }
}
