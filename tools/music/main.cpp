// halcyon-soundtrack: renders Halcyon's music and writes it as Ogg Vorbis for the demo to play.
//   halcyon-soundtrack OUT.ogg [--wav OUT.wav] [--report]
//   halcyon-soundtrack --sections     (name, first and end beat, start and length in seconds)
// Prints one line with what it wrote and how long rendering and encoding took.
#include "Arrangement.h"
#include "AudioFile.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace music = tools::music;

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock, so a change of the system clock during a long render cannot skew the timing.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An empty buffer gives 0.
float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// 10 * log10 because the values are mean squares; the 1e-20 floor turns silence into -200 dB
// instead of minus infinity.
double toDb(double value) { return 10.0 * std::log10(std::max(value, 1e-20)); }

// One row per track and a master row, one column per section. Track figures are divided by the
// section's sample count over both channels; the master row sums squares of the final interleaved
// output, samples 2a to 2b.
void printReport(const music::Song& song, const music::MixReport& report,
                 const std::vector<float>& out)
{
    const auto& sections = music::sections();
    std::printf("%-10s", "dB RMS");
    for (const auto& s : sections)
        std::printf("%11s", s.name.c_str());
    std::printf("\n");
    for (size_t t = 0; t < song.tracks.size(); ++t) {
        std::printf("%-10s", song.tracks[t].name.c_str());
        for (size_t s = 0; s < sections.size(); ++s) {
            const double frames = (sections[s].to - sections[s].from) * music::kSamplesPerBeat;
            std::printf("%11.1f", toDb(report.trackPower[t][s] / (2.0 * frames)));
        }
        std::printf("\n");
    }
    std::printf("%-10s", "master");
    for (const auto& s : sections) {
        const size_t a = static_cast<size_t>(music::beatToFrame(s.from));
        const size_t b = static_cast<size_t>(music::beatToFrame(s.to));
        double sum = 0.0;
        for (size_t i = 2 * a; i < 2 * b; ++i)
            sum += static_cast<double>(out[i]) * out[i];
        std::printf("%11.1f", toDb(sum / static_cast<double>(2 * (b - a))));
    }
    std::printf("\n");
}

int run(int argc, char** argv)
{
    std::string oggPath, wavPath;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        // Prints and exits at once; arguments after it are never read.
        if (std::strcmp(argv[i], "--sections") == 0) {
            for (const music::Section& s : music::sections())
                std::printf("%s %g %g %.3f %.3f\n", s.name.c_str(), s.from, s.to,
                            s.from * music::kSecondsPerBeat, (s.to - s.from) * music::kSecondsPerBeat);
            return 0;
        }
        // A --wav with no path after it falls to the last branch and throws.
        if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc)
            wavPath = argv[++i];
        else if (std::strcmp(argv[i], "--report") == 0)
            report = true;
        else if (argv[i][0] != '-' && oggPath.empty())
            oggPath = argv[i];
        else
            throw std::invalid_argument(std::string("unknown argument ") + argv[i]);
    }
    if (oggPath.empty())
        throw std::invalid_argument("usage: halcyon-soundtrack OUT.ogg [--wav OUT.wav] [--report]");

    const auto renderStart = Clock::now();
    const music::Song song = music::arrangeSong();
    music::MixReport mix;
    std::vector<float> pcm = music::renderSong(song, music::MasterSettings{}, report ? &mix : nullptr);
    const double renderSeconds = secondsSince(renderStart);

    const auto encodeStart = Clock::now();
    const std::filesystem::path parent = std::filesystem::path(oggPath).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    // The codec's ringing can lift a peak a little over the limiter's ceiling; what a player
    // decodes must stay at or under -1 dBFS, so measure the real file and re-encode quieter
    // when it does not.
    const float allowed = std::pow(10.0f, -1.05f / 20.0f);
    float decodedPeak = 0.0f;
    for (int attempt = 0; attempt < 4; ++attempt) {
        music::writeVorbis(oggPath, pcm, 0.5f);
        decodedPeak = peakOf(music::readVorbis(oggPath).interleaved);
        if (decodedPeak <= allowed)
            break;
        // Example: a decoded peak 5 % over the limit gives a scale of 1 / 1.05 × 0.995 ≈ 0.948;
        // after four failed rounds the tool throws.
        const float scale = allowed / decodedPeak * 0.995f;
        for (float& s : pcm)
            s *= scale;
    }
    if (decodedPeak > allowed)
        throw std::runtime_error("decoded peak stays above -1 dBFS");
    const double encodeSeconds = secondsSince(encodeStart);

    // The WAV gets the scaled PCM, so its level matches the Ogg file.
    if (!wavPath.empty())
        music::writeWav(wavPath, pcm);
    if (report)
        printReport(song, mix, pcm);

    std::printf("halcyon-soundtrack: %s, %.1f s at %d bpm, %.1f MB, peak %.2f dBFS; "
                "render %.2f s, encode %.2f s\n",
                oggPath.c_str(), static_cast<double>(music::kSongFrames) / music::kSampleRate,
                music::kBpm, static_cast<double>(std::filesystem::file_size(oggPath)) / 1e6,
                20.0 * std::log10(decodedPeak), renderSeconds, encodeSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Any std::exception, from a bad argument to a codec failure, is printed with the tool's name
    // and exits 1.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halcyon-soundtrack: %s\n", e.what());
        return 1;
    }
}
