// Texture bookkeeping that needs no GL context: the swizzle each format samples with by default
// and the guard on format indices.
#include "rend/Texture2D.h"

#include <gtest/gtest.h>

#include <array>

namespace {
using Swizzle = std::array<int32_t, 4>;
const int32_t R = SwizzleRed, G = SwizzleGreen, B = SwizzleBlue, A = SwizzleAlpha;
const int32_t One = SwizzleOne, Zero = SwizzleZero;

Swizzle swizzleOf(const Texture& texture)
{
    return {texture.state.swizzle[0], texture.state.swizzle[1], texture.state.swizzle[2],
            texture.state.swizzle[3]};
}
} // namespace

TEST(Texture, SettingTheFormatResetsTheCachedSwizzleToTheFormatsDefault)
{
    const Swizzle grey = {R, R, R, One}, greyAlpha = {R, R, R, G}, rgb = {R, G, B, One},
                  rgba = {R, G, B, A}, depth = {R, R, R, R};
    // Null: formats without a default of their own ("depth_fp32", "depth_stencil_fp32_8",
    // compressed, none), which keep whatever was cached.
    const Swizzle* const defaults[FormatCount] = {
        &grey, &greyAlpha, &rgb, &rgba, &depth, &depth, &depth, &depth, &grey, &grey,
        nullptr, &rgba, &rgba, &rgb, &greyAlpha, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    const Swizzle odd = {Zero, One, A, B};
    for (int32_t format = 0; format < FormatCount; ++format) {
        Texture2D texture;
        std::copy(odd.begin(), odd.end(), texture.state.swizzle);
        texture.setFormat(format);
        EXPECT_EQ(swizzleOf(texture), defaults[format] ? *defaults[format] : odd)
            << "format " << format;
        EXPECT_EQ(texture.format, format);
        EXPECT_EQ(texture.glName, 0u) << "setting a format creates nothing";
    }
}

TEST(Texture, FormatIndicesOutsideTheTableBecomeNoFormat)
{
    for (int32_t format : {-1, int32_t(FormatCount), 1000}) {
        Texture2D texture;
        texture.setFormat(format);
        EXPECT_EQ(texture.format, NoFormat) << format;
    }
}
