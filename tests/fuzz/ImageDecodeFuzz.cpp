// Fuzz target: PNG and JPEG decoding from arbitrary bytes, the PNG both plain and premultiplied.
// An image that decoded must be what the texture upload trusts: checked here, independently of
// the decoders.
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkSound(const DecodedImage& image)
{
    if (image.width <= 0 || image.height <= 0 || image.channels < 1 || image.channels > 4)
        __builtin_trap();
    if (image.format != imageFormatForChannels(image.channels))
        __builtin_trap();
    const size_t bytes = size_t(image.width) * size_t(image.height) * size_t(image.channels);
    if (bytes > maxImageBytes || image.pixels.size() != bytes)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PNGLoader png;
    for (bool premultiply : {false, true}) {
        png.premultiply = premultiply;
        DecodedImage image;
        size_t consumed = 0;
        if (png.decodeMemory(data, size, image, &consumed)) {
            checkSound(image);
            if (consumed > size)
                __builtin_trap();
        } else if (!image.pixels.empty()) {
            __builtin_trap(); // a failed decode leaves no partial picture
        }
    }
    JPEGLoader jpeg;
    DecodedImage image;
    if (jpeg.decodeMemory(data, size, image, "input"))
        checkSound(image);
    else if (!image.pixels.empty())
        __builtin_trap();
    return 0;
}
