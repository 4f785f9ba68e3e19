// Image decoding without a GL context: every PNG layout the loader expands or strips, the
// bottom-up row order, premultiplication, extension matching, and corrupt or lying files
// answering false with their one log line.
#include "ImageFixtures.h"
#include "LoggedWorkDir.h"

#include "core/Stream.h"
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <jerror.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct DecodeWorld : LoggedWorkDir {
    PNGLoader png;
    JPEGLoader jpeg;
};

PNGImage pngImage(int width, int height, int colourType, int bitDepth, std::vector<uint8_t> rows)
{
    PNGImage image;
    image.width = width;
    image.height = height;
    image.colourType = colourType;
    image.bitDepth = bitDepth;
    image.rows = std::move(rows);
    return image;
}

PNGImage withPalette(PNGImage image, std::vector<uint8_t> transparency)
{
    image.palette = {{10, 20, 30}, {40, 50, 60}};
    image.transparency = std::move(transparency);
    return image;
}

PNGImage withTransparency(PNGImage image, std::vector<uint8_t> transparency)
{
    image.transparency = std::move(transparency);
    return image;
}

PNGImage interlaced(PNGImage image)
{
    image.interlaced = true;
    return image;
}

} // namespace

// Every case is one pixel wide (the interlaced one excepted) and at least two rows tall, so the
// expected bytes also show the order: the file's last row is stored first.
TEST(ImageDecodeTest, PNGLayoutsDecodeToEightBitRowsBottomUp)
{
    const struct {
        const char* name;
        PNGImage image;
        int32_t channels;
        int32_t format;
        std::vector<uint8_t> stored;
    } cases[] = {
        {"grey", pngImage(1, 2, PNG_COLOR_TYPE_GRAY, 8, {10, 20}), 1, FormatR8, {20, 10}},
        {"grey+alpha", pngImage(1, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 11, 20, 21}), 2,
         FormatRG8, {20, 21, 10, 11}},
        {"RGB", pngImage(1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), 3, FormatRGB8,
         {4, 5, 6, 1, 2, 3}},
        {"RGBA", pngImage(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 4,
         FormatRGBA8, {5, 6, 7, 8, 1, 2, 3, 4}},
        {"palette", withPalette(pngImage(1, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}), {}), 3,
         FormatRGB8, {40, 50, 60, 10, 20, 30}},
        // 4-bit indices sit in the high nibble of a one-pixel row.
        {"4-bit palette with tRNS",
         withPalette(pngImage(1, 2, PNG_COLOR_TYPE_PALETTE, 4, {0x00, 0x10}), {0, 200}), 4,
         FormatRGBA8, {40, 50, 60, 200, 10, 20, 30, 0}},
        {"grey with tRNS becomes grey+alpha",
         withTransparency(pngImage(1, 2, PNG_COLOR_TYPE_GRAY, 8, {10, 20}), {20}), 2, FormatRG8,
         {20, 0, 10, 255}},
        {"1-bit grey", pngImage(1, 2, PNG_COLOR_TYPE_GRAY, 1, {0x80, 0x00}), 1, FormatR8, {0, 255}},
        // Big-endian 16-bit samples keep their high byte.
        {"16-bit RGB",
         pngImage(1, 2, PNG_COLOR_TYPE_RGB, 16,
                  {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0}),
         3, FormatRGB8, {0xa0, 0xc0, 0xe0, 0x01, 0x03, 0x05}},
        {"16-bit grey+alpha",
         pngImage(1, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0}), 2,
         FormatRG8, {0x33, 0x44, 0x11, 0x22}},
        {"interlaced grey", interlaced(pngImage(3, 3, PNG_COLOR_TYPE_GRAY, 8,
                                                {1, 2, 3, 4, 5, 6, 7, 8, 9})),
         1, FormatR8, {7, 8, 9, 4, 5, 6, 1, 2, 3}},
    };
    DecodeWorld world;
    for (const auto& c : cases) {
        const std::string path = "image.png";
        writeBytes(path, encodePNG(c.image));
        DecodedImage image;
        ASSERT_TRUE(world.png.decode(path, image)) << c.name;
        EXPECT_EQ(image.width, c.image.width) << c.name;
        EXPECT_EQ(image.height, c.image.height) << c.name;
        EXPECT_EQ(image.channels, c.channels) << c.name;
        EXPECT_EQ(image.format, c.format) << c.name;
        EXPECT_EQ(image.pixels, c.stored) << c.name;
    }
    EXPECT_EQ(world.log(), std::vector<std::string>{});
}

// (c × a) >> 8 divides by 256: opaque white loses a step, as stored content expects.
TEST(ImageDecodeTest, PremultiplyScalesColourByAlphaWithAShift)
{
    const struct {
        const char* name;
        PNGImage image;
        std::vector<uint8_t> stored;
    } cases[] = {
        {"RGBA half alpha", pngImage(1, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 128, 0, 128}),
         {127, 64, 0, 128}},
        {"RGBA opaque white", pngImage(1, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 255, 255, 255}),
         {254, 254, 254, 255}},
        {"grey+alpha scales the grey", pngImage(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128}),
         {100, 128}},
        {"RGB has no alpha to scale by", pngImage(1, 1, PNG_COLOR_TYPE_RGB, 8, {255, 128, 0}),
         {255, 128, 0}},
    };
    DecodeWorld world;
    world.png.premultiply = true;
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = encodePNG(c.image);
        DecodedImage image;
        ASSERT_TRUE(world.png.decodeMemory(bytes.data(), bytes.size(), image)) << c.name;
        EXPECT_EQ(image.pixels, c.stored) << c.name;
    }
}

TEST(ImageDecodeTest, JPEGDecodesGreyAsOneChannelAndColourAsRGB)
{
    DecodeWorld world;
    // 16 × 16, the top half one value and the bottom half another: flat 8 × 8 blocks come back
    // within a step of what was stored.
    const struct {
        const char* name;
        int components;
        std::vector<uint8_t> top, bottom;
        int32_t format;
    } cases[] = {
        {"grey", 1, {200}, {40}, FormatR8},
        {"RGB", 3, {250, 10, 10}, {10, 10, 250}, FormatRGB8},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.insert(pixels.end(), (y < 8 ? c.top : c.bottom).begin(),
                              (y < 8 ? c.top : c.bottom).end());
        writeBytes("image.jfif", encodeJPEG(16, 16, c.components, pixels));
        DecodedImage image;
        ASSERT_TRUE(world.jpeg.decode("image.jfif", image)) << c.name;
        EXPECT_EQ(image.channels, c.components) << c.name;
        EXPECT_EQ(image.format, c.format) << c.name;
        ASSERT_EQ(image.pixels.size(), size_t(16 * 16 * c.components)) << c.name;
        // Stored row 0 is the file's last row: the bottom colour.
        for (int i = 0; i < c.components; ++i) {
            EXPECT_NEAR(image.pixels[i], c.bottom[i], 2) << c.name;
            EXPECT_NEAR(image.pixels[image.pixels.size() - c.components + i], c.top[i], 2)
                << c.name;
        }
    }
    EXPECT_EQ(world.log(), std::vector<std::string>{});
}

TEST(ImageDecodeTest, ExtensionsMatchExactlyAndOnlyPNGReadsMemoryAndStreams)
{
    const struct {
        const char* path;
        bool png, jpeg;
    } cases[] = {
        {"a.png", true, false},  {"a.PNG", true, false},   {"a.Png", false, false},
        {"a.jpg", false, true},  {"a.jpeg", false, true},  {"a.jif", false, true},
        {"a.jfif", false, true}, {"a.JPG", false, false},  {"a.png.gz", false, false},
    };
    PNGLoader png;
    JPEGLoader jpeg;
    for (const auto& c : cases) {
        EXPECT_EQ(png.supportsExtension(c.path), c.png) << c.path;
        EXPECT_EQ(jpeg.supportsExtension(c.path), c.jpeg) << c.path;
    }
    // The JPEG loader answers null before any GL call.
    const uint8_t bytes[4] = {};
    InputStream stream(std::vector<uint8_t>(bytes, bytes + 4));
    EXPECT_FALSE(jpeg.loadFromMemory(bytes, sizeof bytes));
    EXPECT_FALSE(jpeg.loadFromStream(stream));
}

namespace {

// A 16 × 16 image of noise: its compressed data is long enough to cut in the middle.
std::vector<uint8_t> noise(size_t count)
{
    std::vector<uint8_t> bytes(count);
    uint32_t state = 1;
    for (uint8_t& b : bytes) {
        state = state * 16807u % 2147483647u;
        b = static_cast<uint8_t>(state >> 7);
    }
    return bytes;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// A valid 1 × 1 PNG whose header (with a correct checksum) claims width × height.
std::vector<uint8_t> claimingSize(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = encodePNG(pngImage(1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4}));
    // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at 20, CRC at 29.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = uint8_t(width >> (24 - 8 * i));
        bytes[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return bytes;
}

// A valid 16 x 16 JPEG whose frame header claims width x height.
std::vector<uint8_t> jpegClaimingSize(uint16_t width, uint16_t height, bool progressive)
{
    std::vector<uint8_t> bytes = encodeJPEG(16, 16, 3, noise(16 * 16 * 3), progressive);
    // The frame marker (baseline 0xC0, progressive 0xC2), its length (2), precision (1), then
    // height and width, big-endian.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            break;
        }
    return bytes;
}

// Lowers the address-space limit to what the process uses now plus extra bytes, for as long as
// it lives: an allocation of gigabytes then fails instead of passing unnoticed on overcommit.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(size_t extra)
    {
        getrlimit(RLIMIT_AS, &previous);
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit capped = previous;
        capped.rlim_cur = std::min<rlim_t>(previous.rlim_max,
                                           pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra);
        active = pages > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &previous); }
    bool active = false;

private:
    rlimit previous{};
};

std::string jpegError(int code, const std::string& text)
{
    return "Error while loading JPEG image bad.jpg (" + std::to_string(code) + " " + text + ")";
}

} // namespace

TEST(ImageDecodeTest, AJPEGClaimingAHugeSizeIsRefusedBeforeTheLibrarySetsMemoryAside)
{
    // 60000 x 60000 in a 16 x 16 file: a progressive decode would set aside coefficients for
    // the whole claimed image (over 20 GB) at start; under a cap of 512 MB more than the process
    // uses, only a refusal from the header gives the "too large" line.
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        DecodeWorld world;
        writeBytes("bad.jpg", jpegClaimingSize(60000, 60000, progressive));
        DecodedImage image;
        bool decoded = true;
        {
            AddressSpaceCap cap(size_t(512) << 20);
            ASSERT_TRUE(cap.active);
            decoded = world.jpeg.decode("bad.jpg", image);
        }
        EXPECT_FALSE(decoded);
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(world.log(), std::vector<std::string>{"JPEG: image too large (60000x60000) in bad.jpg"});
    }
}

TEST(ImageDecodeTest, CorruptTruncatedOrLyingFilesAnswerFalseWithOneLogLine)
{
    const std::vector<uint8_t> goodPNG =
        encodePNG(pngImage(16, 16, PNG_COLOR_TYPE_RGB, 8, noise(16 * 16 * 3)));
    const std::vector<uint8_t> goodJPEG = encodeJPEG(16, 16, 3, noise(16 * 16 * 3));
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const struct {
        const char* name;
        const char* path; // ".png" goes to the PNG loader, anything else to the JPEG loader
        bool written;
        std::vector<uint8_t> bytes;
        std::vector<std::string> log;
    } cases[] = {
        {"PNG missing", "bad.png", false, {}, {"PNG: unable to open bad.png"}},
        {"PNG empty", "bad.png", true, {}, {"Error while loading PNG image"}},
        {"PNG of text", "bad.png", true, text, {"Error while loading PNG image"}},
        {"PNG cut in its image data", "bad.png", true, cut(goodPNG, goodPNG.size() / 2),
         {"Error while loading PNG image"}},
        {"PNG without its end chunk", "bad.png", true, cut(goodPNG, goodPNG.size() - 12),
         {"Error while loading PNG image"}},
        {"PNG claiming a million squared", "bad.png", true, claimingSize(1000000, 1000000),
         {"PNG: image too large (1000000x1000000)"}},
        {"JPEG missing", "bad.jpg", false, {}, {}},
        {"JPEG empty", "bad.jpg", true, {}, {jpegError(JERR_INPUT_EMPTY, "Empty input file")}},
        {"JPEG of text", "bad.jpg", true, text,
         {jpegError(JERR_NO_SOI, "Not a JPEG file: starts with 0x6e 0x6f")}},
        {"JPEG cut in its scan", "bad.jpg", true, cut(goodJPEG, goodJPEG.size() * 2 / 3),
         {jpegError(JWRN_JPEG_EOF, "Premature end of JPEG file")}},
    };
    for (const auto& c : cases) {
        DecodeWorld world;
        if (c.written)
            writeBytes(c.path, c.bytes);
        ImageLoader& loader = world.png.supportsExtension(c.path)
                                  ? static_cast<ImageLoader&>(world.png)
                                  : static_cast<ImageLoader&>(world.jpeg);
        DecodedImage image;
        EXPECT_FALSE(loader.decode(c.path, image)) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
        EXPECT_EQ(world.log(), c.log) << c.name;
    }
}
