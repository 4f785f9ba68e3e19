// The description-file tests' content set: files written byte by byte or with the same libraries
// the engine reads them with (libpng and libjpeg through the image fixtures, libvorbisenc here).
#include "runtime/ContentFixtures.h"

#include "rend/ImageFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

// Row k fills face file k of both cube maps. The six colours are distinct, so a face loaded into
// the wrong slot shows up when the loader test reads each face back.
const uint8_t cubeFaceColours[6][3] = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255},
};

namespace {

void writeText(const std::string& path, const char* text)
{
    // Binary mode keeps the shader's newlines byte for byte. The temporary stream flushes and
    // closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

// Plain vertex and fragment stages, with one sampler for the sampler-object rules; a pass-through
// geometry stage; a compute stage; and a vertex + geometry pair with a captured varying.
const struct { const char* file; const char* source; } shaders[] = {
    {"plain.vert", "#version 330 core\nin vec3 position;\n"
                   "void main() { gl_Position = vec4(position, 1.0); }\n"},
    {"plain.frag", "#version 330 core\nuniform sampler2D diffuse;\nout vec4 colour;\n"
                   "void main() { colour = texture(diffuse, vec2(0.5)); }\n"},
    {"plain.geom", "#version 330 core\nlayout(triangles) in;\n"
                   "layout(triangle_strip, max_vertices = 3) out;\n"
                   "void main() { for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position;"
                   " EmitVertex(); } EndPrimitive(); }\n"},
    {"count.comp", "#version 430 core\nlayout(local_size_x = 1) in;\n"
                   "layout(std430, binding = 0) buffer Counts { uint counts[]; };\n"
                   "void main() { counts[gl_GlobalInvocationID.x] = 1u; }\n"},
    {"capture.vert", "#version 330 core\nin float seed;\nout float value;\n"
                     "void main() { value = seed; gl_Position = vec4(0.0); }\n"},
    {"capture.geom", "#version 330 core\nlayout(points) in;\n"
                     "layout(points, max_vertices = 1) out;\nin float value[];\n"
                     "out float captured;\n"
                     "void main() { captured = value[0] * 2.0; EmitVertex(); }\n"},
};

void put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Little-endian, low byte first: 3 writes 03 00. Only the low 16 bits of value are used.
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // The low half goes before the high half, so 3 writes 03 00 00 00.
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

void putTag(std::vector<uint8_t>& bytes, const char* tag)
{
    // Exactly four bytes are copied, without a terminator, which is why the tag "IDX " carries a
    // trailing space.
    bytes.insert(bytes.end(), tag, tag + 4);
}

std::vector<uint8_t> solidPNG(int width, int height, const uint8_t* rgb)
{
    PNGImage image;
    image.width = width;
    image.height = height;
    image.colourType = PNG_COLOR_TYPE_RGB;
    // rows is filled as one flat run of width × height pixels at three bytes each: 3 bytes for a 1
    // × 1 face and 12 for the 2 × 2 face.
    for (int i = 0; i < width * height; ++i)
        image.rows.insert(image.rows.end(), rgb, rgb + 3);
    return encodePNG(image);
}

} // namespace

std::vector<uint8_t> meshFile(uint16_t version)
{
    std::vector<uint8_t> bytes;
    // The header holds the tag, the version word and a zero word. Then come three chunks, "VTXA",
    // "IDX " and "IBIN", and each starts with its tag, the word 0x0101, a 16-bit field and a
    // 32-bit count before its data.
    putTag(bytes, "RMSH");
    put16(bytes, version);
    put16(bytes, 0);
    putTag(bytes, "VTXA");
    put16(bytes, 0x0101);
    put16(bytes, 0);
    put32(bytes, 0x01); // positions only
    put32(bytes, 3);
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (float value : positions) {
        uint32_t bits;
        // memcpy takes the float's bit pattern without a cast through pointers, so each position
        // is written as its raw four bytes, low byte first.
        std::memcpy(&bits, &value, 4);
        put32(bytes, bits);
    }
    putTag(bytes, "IDX ");
    put16(bytes, 0x0101);
    // This 16-bit field is 2 here and 0 in the other chunks, which fits the header's "16-bit
    // indices". Each index below is written with put16.
    put16(bytes, 2);
    put32(bytes, 3);
    for (uint32_t index : {0, 1, 2})
        put16(bytes, index);
    putTag(bytes, "IBIN");
    put16(bytes, 0x0101);
    put16(bytes, 0);
    put32(bytes, 1);
    for (uint32_t word : {0, 0, 3, 0, 2, 4}) // first, reserved, count, lowest, highest, triangles
        put32(bytes, word);
    return bytes;
}

// Vorbis encoding goes in this order: the three header packets enter the stream and are flushed
// onto their own pages, then the samples are written, then each analysed block's packets are paged
// out, and finally a flush writes the rest.
void writeSineOgg(const std::string& path, double seconds)
{
    const int rate = 44100;
    vorbis_info info;
    vorbis_info_init(&info);
    // The stream is mono at 44100 Hz with variable bitrate at quality 0.1.
    vorbis_encode_init_vbr(&info, 1, rate, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);

    FILE* file = std::fopen(path.c_str(), "wb");
    ogg_page page;
    auto writePages = [&](int (*next)(ogg_stream_state*, ogg_page*)) {
        while (next(&stream, &page)) {
            std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
            std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
        }
    };
    // Flushing here ends a page after the headers, so the first audio packet starts on a new page,
    // as Ogg Vorbis requires.
    writePages(ogg_stream_flush);
    // For the 0.25 s song this is 0.25 × 44100 = 11025 frames, all requested from one analysis
    // buffer.
    const int frames = static_cast<int>(seconds * rate);
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i)
        buffer[0][i] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
    vorbis_analysis_wrote(&dsp, frames);
    // Writing zero frames marks the end of input, so blockout drains the last blocks and the final
    // packet carries end-of-stream.
    vorbis_analysis_wrote(&dsp, 0); // end of stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet))
            ogg_stream_packetin(&stream, &packet);
        // pageout emits only full pages. Whatever is left is written by the flush that follows the
        // loop.
        writePages(ogg_stream_pageout);
    }
    writePages(ogg_stream_flush);
    std::fclose(file);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

void writeContentFixtures()
{
    // The paths are relative to the working directory. create_directories makes the parents and
    // succeeds if the directories already exist.
    for (const char* directory : {"data/shaders", "data/textures", "data/models"})
        std::filesystem::create_directories(directory);
    for (const auto& shader : shaders)
        writeText(std::string("data/shaders/") + shader.file, shader.source);

    // 2 × 2 RGBA, and a 2 × 2 grey JPEG.
    PNGImage rgba;
    rgba.width = rgba.height = 2;
    rgba.colourType = PNG_COLOR_TYPE_RGBA;
    // All four pixels are (255, 128, 0, 128). The premultiply test compares its read-back texel
    // against these bytes.
    rgba.rows = {255, 128, 0, 128, 255, 128, 0, 128, 255, 128, 0, 128, 255, 128, 0, 128};
    writeBytes("data/textures/tiny.png", encodePNG(rgba));
    writeBytes("data/textures/tiny.jpg", encodeJPEG(2, 2, 1, {90, 90, 90, 90}));

    char name[64];
    for (int face = 0; face < 6; ++face) {
        // %02d names the files sky_c00.png to sky_c05.png.
        std::snprintf(name, sizeof(name), "data/textures/sky_c%02d.png", face);
        writeBytes(name, solidPNG(1, 1, cubeFaceColours[face]));
        // "odd": a cube map whose fourth face is larger than the first.
        std::snprintf(name, sizeof(name), "data/textures/odd_c%02d.png", face);
        // Face 3 is 2 × 2 and every other face is 1 × 1.
        writeBytes(name, solidPNG(face == 3 ? 2 : 1, face == 3 ? 2 : 1, cubeFaceColours[face]));
    }

    writeBytes("data/models/tiny.rmsh", meshFile());
    // This file differs from tiny.rmsh only in its version word.
    writeBytes("data/models/broken.rmsh", meshFile(0x0100));
    writeSineOgg("data/song.ogg", 0.25);
}
