// Tempo and format of the Halcyon soundtrack. The demo's timeline counts in beats of this tempo
// (the "bpm" of "data/demo.xml" is the same integer), so every section change and accent of the
// music lands on the beat the scenes expect.
#pragma once

namespace tools::music {

constexpr int kBpm = 125;
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

// The demo ends on this beat; the file goes on for the tail so the last reverb dies away.
constexpr double kSongBeats = 335.9;
constexpr double kTailSeconds = 3.0;

constexpr double kSecondsPerBeat = 60.0 / kBpm;
// 21168 at 125 bpm: a whole number, so every step of the grid starts on an exact sample.
constexpr double kSamplesPerBeat = kSampleRate * kSecondsPerBeat;

constexpr long beatToFrame(double beat)
{
    return static_cast<long>(beat * kSamplesPerBeat + 0.5);
}

constexpr long kSongFrames = beatToFrame(kSongBeats) + static_cast<long>(kTailSeconds * kSampleRate);

} // namespace tools::music
