// Image loads on a real context: the texture kind picked by height, what GL holds after the
// upload (rows whose length is no multiple of four included), volumes cut into slices, what a
// grey JPEG samples as, and PNG reads from memory and streams.
#include "FullScreenDraw.h"
#include "ImageFixtures.h"

#include "core/Stream.h"
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "rend/Texture1D.h"
#include "rend/Texture2D.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

namespace {

PNGImage pngImage(int width, int height, int colourType, std::vector<uint8_t> rows)
{
    PNGImage image;
    image.width = width;
    image.height = height;
    image.colourType = colourType;
    image.rows = std::move(rows);
    return image;
}

std::vector<uint8_t> ramp(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    return bytes;
}

// Level 0 of the texture as GL holds it, in the texture's own pixel layout.
std::vector<uint8_t> readBack(Texture& texture, size_t size)
{
    std::vector<uint8_t> bytes(size);
    texture.bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(texture.target(), 0, pixelFormat(texture.format).format, GL_UNSIGNED_BYTE,
                  bytes.data());
    texture.unbind();
    return bytes;
}

std::vector<std::string> linesSince(const GLTestContext& gl, size_t from)
{
    const std::vector<std::string> lines = gl.logLines();
    return {lines.begin() + std::min(from, lines.size()), lines.end()};
}

} // namespace

TEST(ImageLoaderGL, LoadsMakeATextureOfTheImageAsDecoded)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    PNGLoader png;
    JPEGLoader jpeg;
    const struct {
        const char* name;
        const char* path;
        std::vector<uint8_t> bytes;
        int32_t type;
        const char* logLine;
    } cases[] = {
        // 3 × 3 bytes a row: a default unpack alignment of 4 would skew the second row.
        {"RGB 3 x 2", "rgb.png", encodePNG(pngImage(3, 2, PNG_COLOR_TYPE_RGB, ramp(18))),
         TextureType2D, "PNG: create Texture2D from resource (3x2 3)"},
        {"RGBA 256 x 1 strip", "strip.PNG",
         encodePNG(pngImage(256, 1, PNG_COLOR_TYPE_RGBA, ramp(1024))), TextureType1D,
         "PNG: create Texture1D from resource (256x1 4)"},
        {"grey JPEG", "grey.jpg", encodeJPEG(16, 16, 1, ramp(256)), TextureType2D,
         "JPEG: create Texture2D from resource (16x16 1)"},
    };
    for (const auto& c : cases) {
        writeBytes(c.path, c.bytes);
        ImageLoader& loader = png.supportsExtension(c.path) ? static_cast<ImageLoader&>(png)
                                                            : static_cast<ImageLoader&>(jpeg);
        DecodedImage decoded;
        ASSERT_TRUE(loader.decode(c.path, decoded)) << c.name;
        const size_t logged = gl.logLines().size();
        Ref<Texture> texture = loader.load(c.path);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->type, c.type) << c.name;
        EXPECT_EQ(texture->format, decoded.format) << c.name;
        EXPECT_TRUE(texture->name.empty()) << c.name << ": the content loader names it";
        EXPECT_EQ(readBack(*texture, decoded.pixels.size()), decoded.pixels) << c.name;
        EXPECT_EQ(linesSince(gl, logged), std::vector<std::string>{c.logLine}) << c.name;
    }
}

// File band b (64 rows, counted from the top) holds the value b. Stored bottom-up, slice k is
// the k-th band from the file's bottom: value 63 - k.
TEST(ImageLoaderGL, A64By4096StripLoadsAsA64CubedVolume)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    std::vector<uint8_t> rows(64 * 4096);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i / (64 * 64));
    writeBytes("volume.png", encodePNG(pngImage(64, 4096, PNG_COLOR_TYPE_GRAY, rows)));

    PNGLoader png;
    Ref<Texture3D> volume = png.load3D("volume.png", 64);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->width, 64);
    EXPECT_EQ(volume->height, 64);
    EXPECT_EQ(volume->depth, 64);
    EXPECT_EQ(volume->format, FormatR8);
    const std::vector<uint8_t> voxels = readBack(*volume, rows.size());
    for (int slice = 0; slice < 64; ++slice) {
        EXPECT_EQ(voxels[slice * 64 * 64], 63 - slice) << "slice " << slice;
        EXPECT_EQ(voxels[slice * 64 * 64 + 64 * 64 - 1], 63 - slice) << "slice " << slice;
    }
    EXPECT_EQ(gl.logLines(),
              std::vector<std::string>{"PNG: create Texture3D from resource (64x4096x64 1)"});
}

TEST(ImageLoaderGL, Load3DRefusesSliceHeightsThatMakeNoSlice)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    writeBytes("small.png", encodePNG(pngImage(2, 4, PNG_COLOR_TYPE_GRAY, ramp(8))));
    const struct {
        int32_t sliceHeight;
        const char* logLine;
    } cases[] = {
        {0, "PNG: no slice of height 0 fits small.png (2x4)"},
        {-2, "PNG: no slice of height -2 fits small.png (2x4)"},
        {5, "PNG: no slice of height 5 fits small.png (2x4)"},
    };
    PNGLoader png;
    for (const auto& c : cases) {
        const size_t logged = gl.logLines().size();
        EXPECT_FALSE(png.load3D("small.png", c.sliceHeight)) << c.sliceHeight;
        EXPECT_EQ(linesSince(gl, logged), std::vector<std::string>{c.logLine});
    }
    // Rows below the last whole slice are left out, not refused.
    Ref<Texture3D> volume = png.load3D("small.png", 3);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->depth, 1);
}

TEST(ImageLoaderGL, AGreyJPEGSamplesAsGrey)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    FullScreenDraw triangle;
    ASSERT_TRUE(triangle.ok());
    Ref<Framebuffer> framebuffer = colourTarget(4, 4);
    writeBytes("grey.jpeg", encodeJPEG(8, 8, 1, std::vector<uint8_t>(64, 200)));

    JPEGLoader jpeg;
    Ref<Texture> texture = jpeg.load("grey.jpeg");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format, FormatR8);
    texture->bind();
    framebuffer->bind();
    glViewport(0, 0, 4, 4);
    triangle.draw();
    framebuffer->unbind();
    texture->unbind();
    const std::array<int, 4> pixel = readPixel(framebuffer->name, 1, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pixel[i], 200, 1) << "channel " << i;
    EXPECT_EQ(pixel[3], 255);
}

// Two images back to back in one stream: each load takes its own bytes and leaves the stream
// at the next.
TEST(ImageLoaderGL, PNGLoadsFromMemoryAndFromAStreamInSequence)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    const std::vector<uint8_t> first = encodePNG(pngImage(2, 2, PNG_COLOR_TYPE_RGB, ramp(12)));
    const std::vector<uint8_t> second = encodePNG(pngImage(5, 1, PNG_COLOR_TYPE_GRAY, ramp(5)));
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());

    PNGLoader png;
    Ref<Texture> fromMemory = png.loadFromMemory(first.data(), first.size());
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(static_cast<Texture2D*>(fromMemory.get())->width, 2);

    InputStream stream(both);
    Ref<Texture> one = png.loadFromStream(stream);
    EXPECT_EQ(stream.tell(), first.size());
    Ref<Texture> two = png.loadFromStream(stream);
    EXPECT_TRUE(stream.atEnd());
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ(one->type, TextureType2D);
    EXPECT_EQ(two->type, TextureType1D);
    EXPECT_EQ(static_cast<Texture1D*>(two.get())->width, 5);

    // Nothing left to read: the load fails like a corrupt file, and makes no texture.
    const size_t logged = gl.logLines().size();
    EXPECT_FALSE(png.loadFromStream(stream));
    EXPECT_EQ(linesSince(gl, logged), std::vector<std::string>{"Error while loading PNG image"});
}
