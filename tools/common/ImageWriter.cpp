// ImageWriter: libpng and libjpeg behind two calls. Both libraries report fatal errors by
// longjmp, so the frames holding a setjmp own nothing with a destructor; the FILE is closed by
// the caller after the jump. Compression settings are fixed so the same pixels give the same bytes.
#include "ImageWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace tools {

namespace {

bool validSize(const char* kind, const std::string& path, int width, int height)
{
    if (width > 0 && height > 0 && width <= 65535 && height <= 65535)
        return true;
    std::fprintf(stderr, "%s: bad size %dx%d for %s\n", kind, width, height, path.c_str());
    return false;
}

void pngError(png_structp png, png_const_charp message)
{
    std::fprintf(stderr, "PNG writer: %s\n", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// The only frame with a setjmp for libpng; rows is filled by the caller so the jump skips nothing.
bool encodePNG(png_structp png, png_infop info, FILE* file, int width, int height, int colourType,
               png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 6 and adaptive filters are libpng's defaults today; fixing them keeps the bytes
    // stable if those defaults ever move.
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    std::fprintf(stderr, "JPEG writer: %s\n", message);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

bool encodeJPEG(jpeg_compress_struct& cinfo, JpegError& error, FILE* file, int width, int height,
                int channels, const uint8_t* pixels, int quality)
{
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = channels;
    cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution chroma: the default 2×2 subsampling smears thin coloured lines (text,
    // window frames) into their neighbours.
    if (channels == 3)
        for (int c = 0; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * size_t(channels);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

FILE* openForWriting(const char* kind, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::fprintf(stderr, "%s: cannot open %s\n", kind, path.c_str());
    return file;
}

// Closes the file; a failed encode or close leaves no half-written file behind.
bool finish(const char* kind, const std::string& path, FILE* file, bool written)
{
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    std::fprintf(stderr, "%s: failed to write %s\n", kind, path.c_str());
    std::remove(path.c_str());
    return false;
}

} // namespace

bool writePNG(const std::string& path, int width, int height, int channels, const uint8_t* pixels)
{
    static const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                      PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    if (!validSize("PNG writer", path, width, height) || !pixels)
        return false;
    if (channels < 1 || channels > 4) {
        std::fprintf(stderr, "PNG writer: %d channels for %s\n", channels, path.c_str());
        return false;
    }
    FILE* file = openForWriting("PNG writer", path);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t stride = size_t(width) * size_t(channels);
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(pixels + stride * size_t(y));
    const bool written =
        info && encodePNG(png, info, file, width, height, colourTypes[channels - 1], rows.data());
    png_destroy_write_struct(&png, &info);
    return finish("PNG writer", path, file, written);
}

bool writeJPEG(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
               int quality)
{
    if (!validSize("JPEG writer", path, width, height) || !pixels)
        return false;
    if (channels != 1 && channels != 3) {
        std::fprintf(stderr, "JPEG writer: %d channels for %s (1 or 3)\n", channels, path.c_str());
        return false;
    }
    if (quality < 1 || quality > 100) {
        std::fprintf(stderr, "JPEG writer: quality %d for %s\n", quality, path.c_str());
        return false;
    }
    FILE* file = openForWriting("JPEG writer", path);
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    const bool written = encodeJPEG(cinfo, error, file, width, height, channels, pixels, quality);
    return finish("JPEG writer", path, file, written);
}

} // namespace tools
