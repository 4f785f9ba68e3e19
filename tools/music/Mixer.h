// The mixing desk: tracks of notes played by instruments, with automated gain and filter
// brightness, a sidechain pump from the kick, sends to a shared delay and reverb, and the master
// bus (level, compressor, limiter). Renders the whole song into one interleaved stereo buffer.
#pragma once

#include "Instruments.h"

#include <string>
#include <utility>
#include <vector>

namespace tools::music {

// Piecewise-linear value over beats; holds its end values outside its points. Two points on one
// beat make a step.
struct Curve {
    std::vector<std::pair<double, float>> points;
    float at(double beat, float fallback) const;
};

struct Track {
    std::string name;
    std::unique_ptr<Instrument> instrument;
    float gainDb = 0.0f;
    float delaySend = 0.0f;
    float reverbSend = 0.0f;
    float pump = 0.0f; // how deep the kick ducks this track, 0..1
    Curve gain;        // dB on top of gainDb
    Curve brightness;  // octaves added to every voice's filter cutoff
    std::vector<Note> notes;
};

struct Song {
    std::vector<Track> tracks;
    int pumpTrack = -1;               // whose notes drive the sidechain pump
    std::vector<double> sectionStarts; // for the mix report
};

// Mean square of each track (after its gain and pump) in each section, for balancing the mix.
struct MixReport {
    std::vector<std::vector<double>> trackPower; // [track][section]
};

struct MasterSettings {
    // The mix is scaled to this RMS over the song before the compressor, so the master chain
    // sees the same level however the tracks are balanced.
    float mixRmsDb = -15.0f;
    float ceilingDb = -2.2f;
    float fadeSeconds = 1.0f; // the very end of the tail fades to silence
};

// Interleaved stereo float, kSongFrames frames, mastered.
std::vector<float> renderSong(const Song& song, const MasterSettings& master,
                              MixReport* report = nullptr);

} // namespace tools::music
