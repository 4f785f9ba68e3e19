// Loads PNG images (libpng) from files, memory blocks and open streams into textures.
// Every source is read as one block of bytes, so one decoder serves all three; palette, low-bit
// grey and transparency chunks are expanded and 16-bit channels cut to 8.
// Decoding keeps no process-wide state: decodes may run side by side.
#pragma once

#include "rend/ImageLoader.h"

class PNGLoader : public ImageLoader {
public:
    PNGLoader();

    // Opens the file as an input stream ("PNG: unable to open %s" when it cannot).
    bool decode(const std::string& path, DecodedImage& image) override;
    // Decodes the PNG at the start of the block. consumed, when given, receives the number of
    // bytes the decoder read (the stream load advances by it).
    bool decodeMemory(const void* data, size_t size, DecodedImage& image,
                      size_t* consumed = nullptr) const;
    Ref<Texture> loadFromMemory(const void* data, size_t size) override;
    // Reads the PNG from the stream's current position on.
    Ref<Texture> loadFromStream(InputStream& stream) override;

    // Colour scaled by alpha as (c × a) >> 8: a shift, not a division by 255, so an opaque 255
    // becomes 254. Stored content is made for exactly that.
    bool premultiply = false;
};
