// PNGLoader: libpng behind one memory-block decoder. libpng reports errors by longjmp back to
// the setjmp in readImage, so nothing with a destructor may live in the frames it jumps over:
// the read callback is plain C, and the pixel and row vectors belong to the caller of readImage.
#include "rend/PNGLoader.h"

#include "core/Log.h"
#include "core/Stream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    MemorySource* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "read past the end of the data"); // does not return
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// libpng would print to stderr; the one log line is written by the decoder.
[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

enum class ReadResult { Done, LibraryError, TooLarge };

// The only frame with a setjmp. Everything it fills lives in the caller, so the jump skips no
// destructor and leaves no local in doubt.
ReadResult readImage(png_structp png, png_infop info, DecodedImage& image,
                     std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return ReadResult::LibraryError;
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8)
        png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Interlaced files need all seven passes; libpng wants to be asked before the info update
    // (it would warn and turn the passes on by itself).
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    if (height == 0 || rowBytes > maxImageBytes / height)
        return ReadResult::TooLarge;
    image.channels = png_get_channels(png, info);
    image.format = imageFormatForChannels(image.channels);
    image.pixels.assign(rowBytes * height, 0);
    rows.resize(height);
    // The file's first row goes to the last buffer row: GL's origin is the bottom.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + (height - 1 - y) * rowBytes;
    png_read_image(png, rows.data());
    // Through IEND: a stream load leaves the stream just after this image.
    png_read_end(png, nullptr);
    return ReadResult::Done;
}

void premultiplyAlpha(DecodedImage& image)
{
    const int32_t channels = image.channels;
    if (channels != 2 && channels != 4)
        return;
    const int32_t colours = channels - 1;
    for (size_t at = 0; at + channels <= image.pixels.size(); at += channels) {
        const unsigned alpha = image.pixels[at + colours];
        for (int32_t c = 0; c < colours; ++c)
            image.pixels[at + c] = static_cast<uint8_t>((image.pixels[at + c] * alpha) >> 8);
    }
}

} // namespace

PNGLoader::PNGLoader() : ImageLoader("PNG")
{
    extensions = "png:PNG";
}

bool PNGLoader::decode(const std::string& path, DecodedImage& image)
{
    InputStream file;
    if (!file.open(path)) {
        Log::instance()->printf("PNG: unable to open %s", path.c_str());
        return false;
    }
    return decodeMemory(file.data().data(), file.remaining(), image);
}

bool PNGLoader::decodeMemory(const void* data, size_t size, DecodedImage& image,
                             size_t* consumed) const
{
    image = DecodedImage();
    Log* log = Log::instance();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        log->writeLine("Unable to init PNG loader");
        return false;
    }
    MemorySource source = {static_cast<const uint8_t*>(data), size, 0};
    png_set_read_fn(png, &source, readFromMemory);
    std::vector<png_bytep> rows;
    const ReadResult result = readImage(png, info, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (consumed)
        *consumed = source.position;
    if (result != ReadResult::Done) {
        if (result == ReadResult::TooLarge)
            log->printf("PNG: image too large (%dx%d)", image.width, image.height);
        else
            log->writeLine("Error while loading PNG image");
        image = DecodedImage();
        return false;
    }
    if (premultiply)
        premultiplyAlpha(image);
    return true;
}

Ref<Texture> PNGLoader::loadFromMemory(const void* data, size_t size)
{
    DecodedImage image;
    if (!decodeMemory(data, size, image))
        return nullptr;
    return createTexture(image);
}

Ref<Texture> PNGLoader::loadFromStream(InputStream& stream)
{
    DecodedImage image;
    size_t consumed = 0;
    const bool decoded =
        decodeMemory(stream.data().data() + stream.tell(), stream.remaining(), image, &consumed);
    stream.skip(consumed);
    if (!decoded)
        return nullptr;
    return createTexture(image);
}
