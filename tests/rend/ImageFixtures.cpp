// ImageFixtures: in-memory encoders over libpng and libjpeg for the image loader tests.
#include "ImageFixtures.h"

#include <cstdio> // jpeglib.h needs FILE declared first
#include <jpeglib.h>

#include <fstream>

namespace {

// libpng's write callback: encodePNG registers its byte vector as the I/O pointer, so every block
// libpng emits is appended in order.
void appendToVector(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Output stays in memory, so flushing has nothing to do.
void flushNothing(png_structp) {}

} // namespace

std::vector<uint8_t> encodePNG(const PNGImage& image)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendToVector, flushNothing);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    if (!image.transparency.empty()) {
        // Grey and RGB images carry one 16-bit colour in tRNS, palettes one alpha per entry.
        png_color_16 colour = {};
        // One byte vector serves both layouts. As palette alphas, {0, 200} makes entry 0 clear and
        // gives entry 1 alpha 200. As a single colour, the first byte is the grey (or red) value
        // treated as transparent.
        colour.gray = image.transparency[0];
        colour.red = image.transparency[0];
        png_set_tRNS(png, info, image.transparency.data(),
                     static_cast<int>(image.transparency.size()), &colour);
    }
    png_write_info(png, info);
    // Taken after the header is set, so it matches the packed layout: a 3-wide 8-bit RGB row is 9
    // bytes and a 1-wide 4-bit palette row is 1 byte. image.rows must hold height rows of this
    // size.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.rows.data() + y * rowBytes);
    // When the header asks for Adam7, libpng runs the interlace passes itself here.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::vector<uint8_t> encodeJPEG(int width, int height, int components,
                                const std::vector<uint8_t>& pixels, bool progressive)
{
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and grows it as needed; buffer and size are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = components;
    compressor.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that field is set first.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 100, TRUE);
    if (progressive)
        jpeg_simple_progression(&compressor);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        const size_t rowBytes = size_t(width) * size_t(components);
        // next_scanline advances by one for each row written, so rows are read top first: row 2 of
        // a 16-wide RGB image starts at byte 96.
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + compressor.next_scanline * rowBytes);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&compressor);
    // The output is copied out before the compressor is destroyed, and the library-allocated
    // buffer is then released with free.
    free(buffer);
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    // Write failures are not reported.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> flipRows(const std::vector<uint8_t>& pixels, size_t rowBytes)
{
    std::vector<uint8_t> flipped;
    // Walks back one row at a time: 6 bytes with rowBytes 3 copy [3, 6) and then [0, 3). Leading
    // bytes short of a whole row are dropped, so 7 bytes give [4, 7) and then [1, 4). Empty input
    // returns empty.
    for (size_t end = pixels.size(); end >= rowBytes && end > 0; end -= rowBytes)
        flipped.insert(flipped.end(), pixels.begin() + (end - rowBytes), pixels.begin() + end);
    return flipped;
}
