// The soundtrack as the demo will play it: the built Ogg Vorbis file decoded with libvorbisfile and
// checked for format, length, headroom and even loudness, and for sections and accents that land
// on the beats the scenes cut on. The tool must also write the same bytes when run again.
#include "../../tools/music/Tempo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace music = tools::music;

namespace {

struct Audio {
    long rate = 0;
    int channels = 0;
    std::vector<float> left, right;
};

Audio decode(const char* path)
{
    Audio audio;
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0)
        return audio;
    audio.rate = ov_info(&file, -1)->rate;
    audio.channels = ov_info(&file, -1)->channels;
    float** pcm = nullptr;
    int section = 0;
    long n;
    while ((n = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
        audio.left.insert(audio.left.end(), pcm[0], pcm[0] + n);
        audio.right.insert(audio.right.end(), pcm[audio.channels - 1], pcm[audio.channels - 1] + n);
    }
    ov_clear(&file);
    return audio;
}

// Decoded once per process; CTest runs each test in a process of its own.
const Audio& soundtrack()
{
    static const Audio audio = decode(SOUNDTRACK_PATH);
    return audio;
}

#define ASSERT_SOUNDTRACK_DECODED()                                                                \
    ASSERT_FALSE(soundtrack().left.empty()) << "cannot decode " << SOUNDTRACK_PATH

size_t frameAt(double beat)
{
    return static_cast<size_t>(std::lround(beat * music::kSamplesPerBeat));
}

double toDb(double power) { return 10.0 * std::log10(std::max(power, 1e-20)); }

double rmsDb(const Audio& audio, double fromBeat, double toBeat)
{
    const size_t a = frameAt(fromBeat), b = std::min(frameAt(toBeat), audio.left.size());
    double sum = 0.0;
    for (size_t i = a; i < b; ++i)
        sum += 0.5 * (double(audio.left[i]) * audio.left[i] + double(audio.right[i]) * audio.right[i]);
    return toDb(sum / static_cast<double>(b - a));
}

void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Bass, low mids, mids, presence, brilliance, air.
const std::vector<double> kBandEdgesHz{20, 150, 400, 1000, 2500, 6000, 16000};

// Mean power of the mid signal in each band between two beats, in dB.
std::vector<double> bandsDb(const Audio& audio, double fromBeat, double toBeat)
{
    constexpr size_t kSize = 2048;
    std::vector<double> power(kBandEdgesHz.size() - 1, 0.0);
    size_t frames = 0;
    for (size_t start = frameAt(fromBeat); start + kSize <= frameAt(toBeat); start += kSize / 2) {
        std::vector<std::complex<double>> bins(kSize);
        for (size_t i = 0; i < kSize; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSize));
            bins[i] = hann * 0.5 * (audio.left[start + i] + audio.right[start + i]);
        }
        fft(bins);
        for (size_t k = 1; k < kSize / 2; ++k) {
            const double hz = double(k) * double(audio.rate) / double(kSize);
            for (size_t b = 0; b + 1 < kBandEdgesHz.size(); ++b)
                if (hz >= kBandEdgesHz[b] && hz < kBandEdgesHz[b + 1])
                    power[b] += std::norm(bins[k]);
        }
        ++frames;
    }
    std::vector<double> db;
    for (double p : power)
        db.push_back(toDb(p / double(std::max<size_t>(frames, 1))));
    return db;
}

TEST(Soundtrack, IsStereo44100AndLastsTheSongPlusItsTail)
{
    ASSERT_SOUNDTRACK_DECODED();
    const Audio& audio = soundtrack();
    EXPECT_EQ(audio.rate, 44100);
    EXPECT_EQ(audio.channels, 2);
    const double seconds = double(audio.left.size()) / double(audio.rate);
    const double expected = music::kSongBeats * 60.0 / music::kBpm + music::kTailSeconds;
    EXPECT_NEAR(seconds, expected, 60.0 / music::kBpm) << "one beat of tolerance";
    EXPECT_GE(music::kBpm, 110);
    EXPECT_LE(music::kBpm, 130);
}

TEST(Soundtrack, NeverPeaksAboveMinusOneDbfs)
{
    ASSERT_SOUNDTRACK_DECODED();
    const Audio& audio = soundtrack();
    float peak = 0.0f;
    size_t where = 0;
    for (size_t i = 0; i < audio.left.size(); ++i) {
        const float p = std::max(std::abs(audio.left[i]), std::abs(audio.right[i]));
        if (p > peak) {
            peak = p;
            where = i;
        }
    }
    EXPECT_LE(20.0 * std::log10(peak), -1.0)
        << "at beat " << double(where) / music::kSamplesPerBeat;
}

struct SectionCase {
    const char* name;
    double from, to;
};

const SectionCase kSections[] = {
    {"intro", 0, 100}, {"metaballs", 100, 148}, {"clock", 148, 216},
    {"robot", 216, 256}, {"tech", 256, 335.9},
};

TEST(Soundtrack, EverySectionIsAudibleAndTheyAreEquallyLoud)
{
    ASSERT_SOUNDTRACK_DECODED();
    constexpr double kFloorDb = -22.0, kMaxSpreadDb = 4.0;
    double loudest = -200.0, quietest = 0.0;
    for (const SectionCase& s : kSections) {
        const double db = rmsDb(soundtrack(), s.from, s.to);
        std::printf("%-10s %6.1f dBFS RMS\n", s.name, db);
        EXPECT_GT(db, kFloorDb) << s.name;
        loudest = std::max(loudest, db);
        quietest = std::min(quietest, db);
    }
    EXPECT_LE(loudest - quietest, kMaxSpreadDb);
}

// Four beats on either side of each change: the level or the balance of the bands must move.
// A band that is nearly empty on one side swings by tens of dB on a trace of reverb, so each
// band's move counts up to kCapDb only: a change has to show in several bands.
TEST(Soundtrack, ChangesCharacterAtEverySectionBoundary)
{
    ASSERT_SOUNDTRACK_DECODED();
    constexpr double kWindow = 4.0, kMinDistanceDb = 3.0, kCapDb = 12.0;
    for (size_t i = 1; i < std::size(kSections); ++i) {
        const double beat = kSections[i].from;
        const std::vector<double> before = bandsDb(soundtrack(), beat - kWindow, beat);
        const std::vector<double> after = bandsDb(soundtrack(), beat, beat + kWindow);
        double sum = 0.0;
        std::string moves;
        for (size_t b = 0; b < before.size(); ++b) {
            const double move = std::clamp(after[b] - before[b], -kCapDb, kCapDb);
            sum += move * move;
            moves += " " + std::to_string(std::lround(after[b] - before[b]));
        }
        const double distance = std::sqrt(sum / double(before.size()));
        std::printf("beat %5.1f: bands move %.1f dB RMS (%s)\n", beat, distance, moves.c_str());
        EXPECT_GE(distance, kMinDistanceDb) << "into " << kSections[i].name << " at beat " << beat;
    }
}

// How much the top octaves (where a crash lives) rise from the half beat before to the half beat
// after the given beat.
double airJumpDb(double beat)
{
    return bandsDb(soundtrack(), beat, beat + 0.5).back() -
           bandsDb(soundtrack(), beat - 0.5, beat).back();
}

// A crash lands on each cue: the air jumps on that beat, and by more than on the beats around it,
// so a hit a beat early or late fails.
TEST(Soundtrack, AccentsLandOnTheirBeats)
{
    ASSERT_SOUNDTRACK_DECODED();
    constexpr double kMinJumpDb = 6.0;
    for (double beat : {64.0, 180.0, 188.0, 196.0, 320.0}) {
        const double jump = airJumpDb(beat);
        const double early = airJumpDb(beat - 1.0), late = airJumpDb(beat + 1.0);
        std::printf("beat %5.1f: air jumps %.1f dB (a beat early %.1f, late %.1f)\n", beat, jump,
                    early, late);
        EXPECT_GE(jump, kMinJumpDb) << "accent at beat " << beat;
        EXPECT_GT(jump, std::max(early, late)) << "accent at beat " << beat;
    }
}

TEST(Soundtrack, ToolWritesTheSameBytesAgain)
{
    ScopedWorkDir dir;
    const std::string command = std::string(SOUNDTRACK_TOOL) + " again.ogg";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string again = readFile(dir.path() + "/again.ogg");
    ASSERT_FALSE(again.empty());
    EXPECT_TRUE(again == readFile(SOUNDTRACK_PATH)) << "the render is not deterministic";
}

} // namespace
