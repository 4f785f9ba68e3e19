// Ogg Vorbis and WAV output of the soundtrack tool, and the Vorbis read-back. The encoder is fed
// float samples directly, so no dither or rounding happens before the codec.
#include "AudioFile.h"

#include "Tempo.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tools::music {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Opens the file in binary mode. The file is owned by a unique_ptr whose deleter is fclose, so it
// is closed on every exit path, including the throws in writeVorbis and writeWav.
File openForWriting(const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return file;
}

// An Ogg page's header and body sit in separate buffers, and are written back to back. Write
// errors are not checked per call; callers test ferror once at the end.
void writePage(FILE* file, const ogg_page& page)
{
    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
}

} // namespace

void writeVorbis(const std::string& path, const std::vector<float>& interleaved, float quality)
{
    File file = openForWriting(path);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, kChannels, kSampleRate, quality) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Halcyon");
    vorbis_comment_add_tag(&comment, "ARTIST", "Korvex");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x48414C43); // fixed serial: reproducible bytes

    ogg_packet header, commentHeader, codeHeader;
    // The three header packets (identification, comment, codebooks) must go into the stream before
    // any audio packet.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Headers on pages of their own, as players expect.
    while (ogg_stream_flush(&stream, &page))
        writePage(file.get(), page);

    // Stereo pairs: 9000 floats give 4500 frames, fed as chunks of 4096 and 404, then one pass
    // with n of 0.
    const size_t frames = interleaved.size() / 2;
    constexpr size_t kChunk = 4096;
    size_t done = 0;
    bool end = false;
    while (!end) {
        const size_t n = std::min(kChunk, frames - done);
        if (n > 0) {
            // The encoder hands out planar buffers, so each interleaved pair is split into channel
            // 0 and channel 1.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = interleaved[2 * (done + i)];
                buffer[1][i] = interleaved[2 * (done + i) + 1];
            }
        }
        // This call is made even when n is 0, because that zero-length write is what tells the
        // encoder the stream has ended.
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end of the stream
        done += n;
        // Drains every block the encoder has ready. Each block is analysed and its packets pass
        // through bitrate management into the Ogg stream. Pages are written as soon as they fill.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(file.get(), page);
                    end = end || ogg_page_eos(&page);
                }
            }
        }
        // Stops after the empty pass even if pageout produced no end-of-stream page; the flush
        // below writes what pageout held back.
        if (n == 0)
            end = true;
    }
    while (ogg_stream_flush(&stream, &page))
        writePage(file.get(), page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // One ferror check covers every unchecked fwrite made during encoding.
    if (std::ferror(file.get()))
        throw std::runtime_error("error writing " + path);
}

void writeWav(const std::string& path, const std::vector<float>& interleaved)
{
    File file = openForWriting(path);
    // Two bytes per 16-bit sample: 1000 frames are 2000 floats, giving 4000 bytes. The RIFF size
    // of 36 + dataBytes counts "WAVE", the 24-byte fmt chunk and the 8-byte data header.
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    // Writes bytes least significant first, so the file is little-endian whatever the host byte
    // order.
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, file.get());
    };
    auto u16 = [&](uint32_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, file.get());
    };
    std::fwrite("RIFF", 1, 4, file.get());
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file.get());
    u32(16);
    u16(1); // PCM
    u16(kChannels);
    u32(kSampleRate);
    // Byte rate is rate × channels × 2 bytes, and block align is channels × 2.
    u32(kSampleRate * kChannels * 2);
    u16(kChannels * 2);
    u16(16);
    std::fwrite("data", 1, 4, file.get());
    u32(dataBytes);
    // The sample is clamped, scaled by 32767 and rounded: 0.5 gives 16384, and -1 gives -32767.
    // Going through int16 keeps the two's-complement pattern, so -32767 is written as 0x8001.
    for (float s : interleaved)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    if (std::ferror(file.get()))
        throw std::runtime_error("error writing " + path);
}

Decoded readVorbis(const std::string& path)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        throw std::runtime_error("cannot read " + path);
    Decoded decoded;
    const vorbis_info* info = ov_info(&vf, -1);
    decoded.rate = static_cast<int>(info->rate);
    decoded.channels = info->channels;
    int section = 0;
    float** pcm = nullptr;
    long n;
    // Each call returns up to 4096 frames in per-channel buffers. The loop ends on 0 (end of file)
    // or on a negative error, and re-interleaves the frames as it reads.
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < decoded.channels; ++c)
                decoded.interleaved.push_back(pcm[c][i]);
    ov_clear(&vf);
    return decoded;
}

} // namespace tools::music
