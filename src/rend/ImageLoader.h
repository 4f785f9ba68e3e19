// The image loaders' base: turns decoded pixels into a Texture1D, Texture2D or Texture3D.
// Decoding (the subclasses' part) never touches GL, so tests and fuzzers call decode alone.
// Decoded images are 8 bits a channel, rows tightly packed and stored bottom-up (GL's origin):
// the first row in memory is the file's last.
#pragma once

#include "rend/Loader.h"
#include "rend/Texture.h"
#include "rend/Texture3D.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputStream;

struct DecodedImage {
    std::vector<uint8_t> pixels; // width × height × channels bytes, bottom row first
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    int32_t format = NoFormat; // FormatR8, FormatRG8, FormatRGB8 or FormatRGBA8
};

// The format of an 8-bit image with that many channels (1 to 4), NoFormat otherwise.
int32_t imageFormatForChannels(int32_t channels);

// Decoders refuse images above this many pixel bytes before allocating: a header may claim any
// size, and a 60-byte file must not make the loader ask for gigabytes.
constexpr size_t maxImageBytes = size_t(256) << 20;

class ImageLoader : public Loader {
public:
    // Decodes, then cuts the image into bands of sliceHeight rows, band k being slice k of the
    // volume. Null when the decode fails or no whole slice fits.
    virtual Ref<Texture3D> load3D(const std::string& path, int32_t sliceHeight);
    // False (with the decoder's log line, or none for a file that cannot be opened) on failure.
    virtual bool decode(const std::string& path, DecodedImage& image) = 0;
    // Both answer null here: only the PNG loader reads from memory and streams.
    virtual Ref<Texture> loadFromMemory(const void* data, size_t size);
    virtual Ref<Texture> loadFromStream(InputStream& stream);
    // A Texture1D for a one-row image, a Texture2D otherwise; null when the decode fails.
    virtual Ref<Texture> load(const std::string& path);

protected:
    explicit ImageLoader(const char* logPrefix) : logPrefix(logPrefix) {}
    // The shared end of every load: create, upload, log "<prefix>: create ... from resource".
    Ref<Texture> createTexture(const DecodedImage& image) const;

private:
    const char* logPrefix; // "JPEG" or "PNG", the first word of the creation log lines
};
