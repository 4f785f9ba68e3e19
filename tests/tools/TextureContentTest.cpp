// The built textures as the engine reads them: every image decodes with its loader to the size
// and format its users expect; material sets are not flat, tile without seams and carry unit
// normals facing out; fills, sprites, lookup tables, the cube map and the grading ramp hold the values
// their shaders rely on; and the tool writes the same bytes when run again.
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string dataDir = TEXTURES_DATA_DIR;

DecodedImage decode(const std::string& relative)
{
    DecodedImage image;
    const std::string path = dataDir + "/" + relative;
    const bool png = relative.size() > 4 && relative.substr(relative.size() - 4) == ".png";
    PNGLoader pngLoader;
    JPEGLoader jpegLoader;
    if (!(png ? pngLoader.decode(path, image) : jpegLoader.decode(path, image)))
        image = DecodedImage();
    return image;
}

// Pixel (x, y) with y counted from the top of the picture; the decoder stores rows bottom-up.
const uint8_t* pixel(const DecodedImage& image, int x, int y)
{
    return &image.pixels[(size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) *
                         size_t(image.channels)];
}

const char* const materialSets[] = {"gy008",      "medieval16", "medieval19", "medieval21",
                                    "medieval22", "con006",     "windows",    "crate"};

struct Expected {
    std::string file;
    int width, height, channels;
};

std::vector<Expected> expectedImages()
{
    std::vector<Expected> images;
    for (const char* set : materialSets) {
        images.push_back({std::string("textures/") + set + "-diff.jpg", 512, 512, 3});
        images.push_back({std::string("textures/") + set + "-spec.png", 512, 512, 1});
        images.push_back({std::string("textures/") + set + "-dot3.png", 512, 512, 3});
    }
    for (const char* detail : {"detail01", "detail02"}) {
        images.push_back({std::string("textures/") + detail + ".png", 256, 256, 1});
        images.push_back({std::string("textures/") + detail + "-dot3.png", 256, 256, 3});
    }
    for (const char* flat : {"default-dot3", "black", "white", "gray"})
        images.push_back({std::string("textures/") + flat + ".png", 8, 8, 3});
    for (int face = 0; face < 6; ++face)
        images.push_back({"textures/cubemaps/viruslight_c0" + std::to_string(face) + ".png", 256, 256, 3});
    const Expected rest[] = {
        {"textures/pointlight.png", 128, 128, 1},    {"textures/noise.png", 256, 256, 4},
        {"textures/color_map.png", 256, 16, 3},      {"textures/stars_color_lut.png", 256, 16, 4},
        {"textures/decaylut.png", 256, 16, 1},       {"textures/skyline.png", 2048, 512, 3},
        {"textures/credits.png", 1024, 512, 3},      {"textures/endtext.png", 1024, 576, 3},
        {"loading/loading.jpg", 1024, 576, 3},       {"setup/picture.png", 288, 160, 3},
    };
    images.insert(images.end(), std::begin(rest), std::end(rest));
    return images;
}

float luminance(const uint8_t* p, int channels)
{
    return channels >= 3 ? 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] : float(p[0]);
}

// Mean absolute luminance step across each boundary between neighbouring columns (or rows),
// the last entry being the boundary across the wrap (last to first). A tiling texture's wrap
// boundary looks like one of its inner boundaries; a seam stands out above all of them. (The
// mean over the whole image is no yardstick: joints and gaps may lie on the tile's edge.)
std::vector<double> boundarySteps(const DecodedImage& image, bool columns)
{
    const int lines = columns ? image.width : image.height;
    const int along = columns ? image.height : image.width;
    std::vector<double> steps(size_t(lines), 0.0);
    for (int b = 0; b < lines; ++b) {
        const int next = (b + 1) % lines;
        for (int i = 0; i < along; ++i) {
            const uint8_t* p = columns ? pixel(image, b, i) : pixel(image, i, b);
            const uint8_t* q = columns ? pixel(image, next, i) : pixel(image, i, next);
            steps[size_t(b)] += std::fabs(luminance(p, image.channels) - luminance(q, image.channels));
        }
        steps[size_t(b)] /= along;
    }
    std::rotate(steps.begin(), steps.begin() + 1, steps.end()); // the wrap boundary goes last
    return steps;
}

uint64_t digest(const std::string& path)
{
    const std::string bytes = readFile(path);
    uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ULL;
    return h ^ bytes.size();
}

std::map<std::string, uint64_t> digests(const std::string& dir)
{
    std::map<std::string, uint64_t> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            result[std::filesystem::relative(entry.path(), dir).string()] = digest(entry.path());
    return result;
}

} // namespace

TEST(TextureContentTest, EveryImageDecodesWithItsLoaderToItsSizeAndFormat)
{
    for (const Expected& e : expectedImages()) {
        SCOPED_TRACE(e.file);
        const DecodedImage image = decode(e.file);
        ASSERT_FALSE(image.pixels.empty()) << "cannot decode";
        EXPECT_EQ(image.width, e.width);
        EXPECT_EQ(image.height, e.height);
        EXPECT_EQ(image.channels, e.channels);
        EXPECT_EQ(image.format, imageFormatForChannels(e.channels));
    }
}

TEST(TextureContentTest, MaterialSetsAreNotFlatTileWithoutSeamsAndHaveSoundNormals)
{
    for (const char* set : materialSets) {
        SCOPED_TRACE(set);
        for (const char* suffix : {"-diff.jpg", "-spec.png", "-dot3.png"}) {
            SCOPED_TRACE(suffix);
            const DecodedImage image = decode(std::string("textures/") + set + suffix);
            ASSERT_FALSE(image.pixels.empty());
            double sum = 0, squares = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const double l = luminance(pixel(image, x, y), image.channels);
                    sum += l, squares += l * l;
                }
            const double n = double(image.width) * image.height;
            const double spread = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
            EXPECT_GT(spread, 2.0) << "a flat surface";
            if (std::string(set) == "crate")
                continue; // a crate face is a whole picture, framed, not a tile
            for (bool columns : {true, false}) {
                const std::vector<double> steps = boundarySteps(image, columns);
                const double inner = *std::max_element(steps.begin(), steps.end() - 1);
                EXPECT_LE(steps.back(), 1.1 * inner + 1.0)
                    << "a seam where the tile repeats " << (columns ? "across" : "down");
            }
        }
        const DecodedImage normals = decode(std::string("textures/") + set + "-dot3.png");
        ASSERT_FALSE(normals.pixels.empty());
        double worstLength = 0;
        int facingAway = 0;
        for (size_t i = 0; i < normals.pixels.size(); i += 3) {
            const double x = normals.pixels[i] / 127.5 - 1, y = normals.pixels[i + 1] / 127.5 - 1,
                         z = normals.pixels[i + 2] / 127.5 - 1;
            worstLength = std::max(worstLength, std::fabs(std::sqrt(x * x + y * y + z * z) - 1));
            facingAway += z <= 0;
        }
        EXPECT_LT(worstLength, 0.03) << "normals not of unit length";
        EXPECT_EQ(facingAway, 0);
    }
}

TEST(TextureContentTest, FlatFillsHoldTheirValuesEverywhere)
{
    const struct {
        const char* file;
        uint8_t r, g, b;
    } cases[] = {
        {"textures/default-dot3.png", 128, 128, 255},
        {"textures/black.png", 0, 0, 0},
        {"textures/white.png", 255, 255, 255},
        {"textures/gray.png", 128, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedImage image = decode(c.file);
        ASSERT_EQ(image.channels, 3);
        for (size_t i = 0; i < image.pixels.size(); i += 3)
            ASSERT_TRUE(image.pixels[i] == c.r && image.pixels[i + 1] == c.g &&
                        image.pixels[i + 2] == c.b) << "byte " << i;
    }
}

TEST(TextureContentTest, DetailTexturesAverageMidGreySoTheirMultiplyKeepsTheBase)
{
    for (const char* file : {"textures/detail01.png", "textures/detail02.png"}) {
        SCOPED_TRACE(file);
        const DecodedImage image = decode(file);
        ASSERT_FALSE(image.pixels.empty());
        double sum = 0;
        int clipped = 0;
        for (uint8_t v : image.pixels) {
            sum += v;
            clipped += v == 0 || v == 255;
        }
        EXPECT_NEAR(sum / double(image.pixels.size()), 127.5, 3.0);
        EXPECT_LT(clipped, int(image.pixels.size() / 100)) << "detail crushed to black or white";
    }
}

TEST(TextureContentTest, SpriteAndLookupTablesKeepTheirShapes)
{
    // The sprite: brightest in the middle, falling along the radius, black at the rim.
    const DecodedImage sprite = decode("textures/pointlight.png");
    ASSERT_FALSE(sprite.pixels.empty());
    EXPECT_EQ(*pixel(sprite, 0, 0), 0);
    EXPECT_EQ(*pixel(sprite, 0, 64), 0);
    EXPECT_GT(*pixel(sprite, 64, 64), 240);
    for (int x = 65; x < 127; ++x)
        EXPECT_LE(*pixel(sprite, x, 64), *pixel(sprite, x - 1, 64)) << "x " << x;

    // Particle tables: dark at the end of life in every row; decay never rises after its flash.
    const DecodedImage decay = decode("textures/decaylut.png");
    const DecodedImage stars = decode("textures/stars_color_lut.png");
    ASSERT_FALSE(decay.pixels.empty());
    ASSERT_FALSE(stars.pixels.empty());
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(*pixel(decay, 255, row), 0);
        EXPECT_EQ(pixel(stars, 255, row)[3], 0);
        EXPECT_GT(pixel(stars, 8, row)[3], 200);
        for (int x = 8; x < 256; ++x)
            ASSERT_LE(*pixel(decay, x, row), *pixel(decay, x - 1, row)) << "x " << x;
    }

    // The grading cube: each output channel grows with its own input level (no inversion),
    // and black and white stay near black and white.
    const DecodedImage lut = decode("textures/color_map.png");
    ASSERT_FALSE(lut.pixels.empty());
    auto graded = [&](int r, int g, int b) { return pixel(lut, 16 * b + r, 15 - g); };
    for (int a = 0; a < 16; ++a)
        for (int k = 1; k < 16; ++k) {
            EXPECT_GE(graded(k, a, a)[0], graded(k - 1, a, a)[0]);
            EXPECT_GE(graded(a, k, a)[1], graded(a, k - 1, a)[1]);
            EXPECT_GE(graded(a, a, k)[2], graded(a, a, k - 1)[2]);
        }
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(graded(0, 0, 0)[c], 24);
        EXPECT_GE(graded(15, 15, 15)[c], 220);
    }
}

TEST(TextureContentTest, CubeFacesAreOneSymmetricImageSoFaceOrderCannotOpenSeams)
{
    const DecodedImage first = decode("textures/cubemaps/viruslight_c00.png");
    ASSERT_FALSE(first.pixels.empty());
    for (int face = 1; face < 6; ++face) {
        const DecodedImage other = decode("textures/cubemaps/viruslight_c0" + std::to_string(face) + ".png");
        EXPECT_EQ(other.pixels, first.pixels) << "face " << face;
    }
    // Any face may arrive turned or mirrored: the image must not care.
    const int n = first.width;
    int worst = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = pixel(first, x, y)[c];
                worst = std::max({worst, std::abs(v - pixel(first, y, x)[c]),
                                  std::abs(v - pixel(first, n - 1 - x, y)[c]),
                                  std::abs(v - pixel(first, x, n - 1 - y)[c])});
            }
    EXPECT_LE(worst, 1);
}

TEST(TextureContentTest, GradientRampRunsFromBlueVioletThroughNeutralToAmber)
{
    const std::string ramp = readFile(dataDir + "/hos_gradient.grad");
    ASSERT_EQ(ramp.size(), 768u);
    auto entry = [&](int i, int c) { return int(static_cast<unsigned char>(ramp[size_t(3 * i + c)])); };
    for (int i = 1; i < 256; ++i) {
        const int before = 299 * entry(i - 1, 0) + 587 * entry(i - 1, 1) + 114 * entry(i - 1, 2);
        const int now = 299 * entry(i, 0) + 587 * entry(i, 1) + 114 * entry(i, 2);
        EXPECT_GE(now, before) << "entry " << i;
    }
    EXPECT_GT(entry(0, 2), entry(0, 0) + 10);   // blue-violet
    EXPECT_LT(entry(0, 2), 64);                 // and dark
    EXPECT_LE(std::abs(entry(128, 0) - entry(128, 2)), 12); // neutral
    EXPECT_GT(entry(255, 0), entry(255, 2) + 40);           // amber
}

TEST(TextureContentTest, TheToolWritesTheSameBytesTwice)
{
    ScopedWorkDir dir;
    for (const char* run : {"first", "second"}) {
        const std::string command = std::string("\"") + TEXTURES_TOOL + "\" " + run + " > " + run + ".log";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile(std::string(run) + ".log");
    }
    const auto first = digests(dir.path() + "/first");
    const auto second = digests(dir.path() + "/second");
    EXPECT_EQ(first.size(), expectedImages().size() + 1); // and the gradient
    EXPECT_EQ(first, second);
    // One line per step and the total, which the build log shows as the generation time.
    const std::string log = readFile("first.log");
    std::printf("%s", log.substr(log.rfind("textures:")).c_str());
    EXPECT_NE(log.find("[textures  1/"), std::string::npos);
}
