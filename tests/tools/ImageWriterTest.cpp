// The content generators' image writers against the engine's own readers: every PNG layout and
// both JPEG layouts come back with their size, channel count and format, rows turned bottom-up,
// and the texture tool's normal maps face a slope away from its rise, with green as +V.
#include "../../tools/textures/Raster.h"
#include "ImageWriter.h"
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace tools;

namespace {

// A pattern whose every byte depends on row, column and channel, smooth enough for JPEG.
std::vector<uint8_t> pattern(int width, int height, int channels)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(uint8_t(20 + 12 * y + 9 * x + 40 * c));
    return pixels;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

} // namespace

TEST(ImageWriterTest, WrittenImagesReadBackBottomUpThroughTheEngineLoaders)
{
    ScopedWorkDir dir;
    // Odd widths catch a writer that pads rows; the JPEG tolerance allows for its rounding.
    const struct {
        const char* name;
        const char* file;
        int channels;
        int tolerance;
    } cases[] = {
        {"png grey", "grey.png", 1, 0},
        {"png grey+alpha", "greyalpha.png", 2, 0},
        {"png rgb", "rgb.png", 3, 0},
        {"png rgba", "rgba.png", 4, 0},
        {"jpeg grey", "grey.jpg", 1, 6},
        {"jpeg rgb", "rgb.jpg", 3, 8},
    };
    const int width = 7, height = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> pixels = pattern(width, height, c.channels);
        const bool jpeg = std::string(c.file).find(".jpg") != std::string::npos;
        ASSERT_TRUE(jpeg ? writeJPEG(c.file, width, height, c.channels, pixels.data(), 100)
                         : writePNG(c.file, width, height, c.channels, pixels.data()));
        DecodedImage image;
        PNGLoader png;
        JPEGLoader jpg;
        ASSERT_TRUE(jpeg ? jpg.decode(c.file, image) : png.decode(c.file, image));
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.format, imageFormatForChannels(c.channels));
        ASSERT_EQ(image.pixels.size(), pixels.size());
        const size_t rowBytes = size_t(width * c.channels);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (size_t i = 0; i < rowBytes; ++i) {
                const int written = pixels[size_t(y) * rowBytes + i];
                const int read = image.pixels[size_t(height - 1 - y) * rowBytes + i];
                worst = std::max(worst, std::abs(written - read));
            }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(ImageWriterTest, RefusedArgumentsLeaveNoFile)
{
    ScopedWorkDir dir;
    const std::vector<uint8_t> pixels(64, 128);
    const struct {
        const char* name;
        bool (*write)(const std::vector<uint8_t>&);
        const char* file;
    } cases[] = {
        {"png with five channels",
         [](const std::vector<uint8_t>& p) { return writePNG("five.png", 2, 2, 5, p.data()); },
         "five.png"},
        {"png of zero width",
         [](const std::vector<uint8_t>& p) { return writePNG("empty.png", 0, 2, 1, p.data()); },
         "empty.png"},
        {"jpeg with alpha",
         [](const std::vector<uint8_t>& p) { return writeJPEG("alpha.jpg", 2, 2, 4, p.data()); },
         "alpha.jpg"},
        {"jpeg quality 0",
         [](const std::vector<uint8_t>& p) { return writeJPEG("q0.jpg", 2, 2, 3, p.data(), 0); },
         "q0.jpg"},
        {"png into a missing directory",
         [](const std::vector<uint8_t>& p) { return writePNG("no/such/dir.png", 2, 2, 1, p.data()); },
         "no/such/dir.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.write(pixels));
        EXPECT_FALSE(exists(c.file));
    }
}

TEST(ImageWriterTest, NormalMapsTiltTowardsRisingHeightAsPlusVAndPlusU)
{
    // Height fields of 8 × 8 texels; rows run down the raster, and the engine's +V is up.
    const struct {
        const char* name;
        float (*height)(int x, int y);
        int redSign, greenSign; // sign of (channel - 0.5) at the centre
    } cases[] = {
        {"rising upwards", [](int, int y) { return float(8 - y) / 8.0f; }, 0, -1},
        {"rising downwards", [](int, int y) { return float(y) / 8.0f; }, 0, 1},
        {"rising to the right", [](int x, int) { return float(x) / 8.0f; }, -1, 0},
        {"flat", [](int, int) { return 0.5f; }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tex::Raster field(8, 8, 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                field.at(x, y)[0] = c.height(x, y);
        const tex::Raster normals = tex::normalMap(field, 4.0f); // n points into it
        const float* n = normals.at(4, 4);
        auto sign = [](float v) { return v > 0.5f + 1e-4f ? 1 : v < 0.5f - 1e-4f ? -1 : 0; };
        // A slope faces away from its rise: height rising up the image (+V) faces -V.
        EXPECT_EQ(sign(n[0]), c.redSign);
        EXPECT_EQ(sign(n[1]), c.greenSign);
        EXPECT_GT(n[2], 0.5f);
    }
}
