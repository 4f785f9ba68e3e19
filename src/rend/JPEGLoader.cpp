// JPEGLoader: libjpeg behind one memory-block decoder. libjpeg's fatal errors longjmp back to the
// setjmp in readImage; the decompressor and error manager are plain C structs in the caller's
// frame and the pixels belong to the caller's image, so the jump skips no destructor.
#include "rend/JPEGLoader.h"

#include "core/Log.h"
#include "core/Stream.h"

#include <cstdio> // jpeglib.h needs FILE declared first
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace {

struct ErrorManager {
    jpeg_error_mgr library; // first: libjpeg hands back a pointer to it
    jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// The library pads a file that ends early with grey and calls that a warning; the picture would
// be garbage, so it fails like any corrupt file. Other warnings (stray bytes between markers,
// common in real files) are let through.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        info->err->error_exit(info);
}

// Nothing goes to stderr; the decoder writes the one log line.
void onOutput(j_common_ptr) {}

enum class ReadResult { Done, LibraryError, TooLarge };

ReadResult readImage(jpeg_decompress_struct& decompressor, ErrorManager& errors,
                     const uint8_t* data, size_t size, DecodedImage& image)
{
    if (setjmp(errors.jump))
        return ReadResult::LibraryError;
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decompressor, TRUE);
    const bool grey = decompressor.num_components == 1;
    decompressor.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The size the header claims is refused before the library sizes its buffers: for a
    // progressive file start_decompress sets aside coefficients for the whole image, so a
    // header of a few bytes could otherwise make it ask for gigabytes.
    const size_t rowBytes = size_t(decompressor.image_width) * (grey ? 1 : 3);
    const JDIMENSION height = decompressor.image_height;
    image.width = static_cast<int32_t>(decompressor.image_width);
    image.height = static_cast<int32_t>(height);
    if (height == 0 || rowBytes > maxImageBytes / height)
        return ReadResult::TooLarge;
    // Unscaled output has the header's size, one or three components as asked.
    jpeg_start_decompress(&decompressor);
    image.channels = decompressor.output_components;
    image.format = imageFormatForChannels(image.channels);
    image.pixels.assign(rowBytes * height, 0);
    while (decompressor.output_scanline < height) {
        // Scanline y goes to row height - 1 - y: GL's origin is the bottom.
        JSAMPROW row = image.pixels.data() + (height - 1 - decompressor.output_scanline) * rowBytes;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    return ReadResult::Done;
}

} // namespace

JPEGLoader::JPEGLoader() : ImageLoader("JPEG")
{
    extensions = "jpg:jpeg:jif:jfif";
}

bool JPEGLoader::decode(const std::string& path, DecodedImage& image)
{
    InputStream file;
    if (!file.open(path))
        return false;
    return decodeMemory(file.data().data(), file.remaining(), image, path);
}

bool JPEGLoader::decodeMemory(const void* data, size_t size, DecodedImage& image,
                              const std::string& name) const
{
    image = DecodedImage();
    jpeg_decompress_struct decompressor;
    std::memset(&decompressor, 0, sizeof decompressor); // destroy is safe even if create failed
    ErrorManager errors;
    decompressor.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = onError;
    errors.library.emit_message = onMessage;
    errors.library.output_message = onOutput;

    const ReadResult result =
        readImage(decompressor, errors, static_cast<const uint8_t*>(data), size, image);
    if (result == ReadResult::LibraryError) {
        char text[JMSG_LENGTH_MAX] = {};
        errors.library.format_message(reinterpret_cast<j_common_ptr>(&decompressor), text);
        Log::instance()->printf("Error while loading JPEG image %s (%d %s)", name.c_str(),
                                errors.library.msg_code, text);
    } else if (result == ReadResult::TooLarge) {
        Log::instance()->printf("JPEG: image too large (%dx%d) in %s", image.width, image.height,
                                name.c_str());
    }
    jpeg_destroy_decompress(&decompressor);
    if (result != ReadResult::Done) {
        image = DecodedImage(); // a partly filled buffer is not an image
        return false;
    }
    return true;
}
