// Writing the rendered song: Ogg Vorbis through libvorbisenc for the demo, 16-bit WAV for
// reviewing it, and decoding an Ogg file back to check what a player will really hear.
#pragma once

#include <string>
#include <vector>

namespace tools::music {

// Interleaved stereo at kSampleRate. Fixed stream serial and tags, so the same samples always give
// the same bytes. Throws std::runtime_error when the file cannot be written.
void writeVorbis(const std::string& path, const std::vector<float>& interleaved, float quality);
void writeWav(const std::string& path, const std::vector<float>& interleaved);

struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> interleaved;
};
Decoded readVorbis(const std::string& path);

} // namespace tools::music
