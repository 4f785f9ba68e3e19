// Block-based rendering of the song: each block starts the notes that fall into it at their exact
// frame, renders every live voice, and mixes the tracks through the sends and the master bus.
// Voices are seeded from their track and note index, so the order of work never changes a sample.
#include "Mixer.h"

#include "Effects.h"

namespace tools::music {
namespace {

// Renders the song in blocks of kBlock frames and then levels the whole mix. For each block,
// pumpBlock gives the sidechain curve, and every track with live voices or a note starting in the
// block renders its voices, starts new notes at their frame offset, and is scaled by its gain
// automation and pump. Each track is then summed into the dry, delay and reverb buses, and the
// delay's output also feeds the reverb. After the last block, the mix is scaled to the target RMS,
// compressed, limited and faded out.
constexpr int kBlock = 256;

// Gain of the sidechain pump (1 = untouched) over a block: a quick dip at each kick that
// recovers over a little less than an eighth note.
void pumpBlock(const std::vector<long>& kicks, const std::vector<float>& depths, long frame,
               int frames, float* out)
{
    // kicks must be sorted in ascending order. last starts at the first kick after the block start
    // and moves forward as f passes later kicks, so last - 1 is the latest kick at or before f.
    auto last = std::upper_bound(kicks.begin(), kicks.end(), frame);
    for (int i = 0; i < frames; ++i) {
        const long f = frame + i;
        while (last != kicks.end() && *last <= f)
            ++last;
        // Before the first kick there is no ducking.
        if (last == kicks.begin()) {
            out[i] = 0.0f;
            continue;
        }
        const size_t index = static_cast<size_t>(last - kicks.begin()) - 1;
        const float t = static_cast<float>(f - kicks[index]) / kRate;
        // Rises linearly to 1 over 4 ms, then decays with a 90 ms time constant: 94 ms after a
        // kick the shape is about 0.37.
        const float shape = t < 0.004f ? t / 0.004f : std::exp(-(t - 0.004f) / 0.09f);
        out[i] = shape * depths[index];
    }
}

// Per-track playback state: the live voices, the index of the next note to start, and each note's
// start frame. Start frames must not decrease with the note index, because nextNote only moves
// forward.
struct TrackState {
    std::vector<std::unique_ptr<Voice>> voices;
    size_t nextNote = 0;
    std::vector<long> starts;
};

} // namespace

// Piecewise-linear lookup over points sorted by beat, holding the first value before the first
// point and the last value after the last: points (0, 0) and (4, 8) give 2 at beat 1. With no
// points it returns fallback.
float Curve::at(double beat, float fallback) const
{
    if (points.empty())
        return fallback;
    if (beat <= points.front().first)
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [b1, v1] = points[i];
        if (beat < b1) {
            const auto& [b0, v0] = points[i - 1];
            // Two points at the same beat give t = 1, so the value jumps to the later one.
            const double t = b1 > b0 ? (beat - b0) / (b1 - b0) : 1.0;
            return v0 + (v1 - v0) * static_cast<float>(t);
        }
    }
    return points.back().second;
}

std::vector<float> renderSong(const Song& song, const MasterSettings& master, MixReport* report)
{
    const size_t trackCount = song.tracks.size();
    std::vector<TrackState> states(trackCount);
    for (size_t t = 0; t < trackCount; ++t)
        for (const Note& n : song.tracks[t].notes)
            states[t].starts.push_back(beatToFrame(n.beat));

    // The pump track's note starts become the kick times, and their velocities become the depth of
    // each dip; the track index must be valid whenever it is not negative.
    std::vector<long> kicks;
    std::vector<float> kickDepth;
    if (song.pumpTrack >= 0)
        for (const Note& n : song.tracks[static_cast<size_t>(song.pumpTrack)].notes) {
            kicks.push_back(beatToFrame(n.beat));
            kickDepth.push_back(n.velocity);
        }

    // One power total per track and section, zeroed here and summed block by block.
    if (report)
        report->trackPower.assign(trackCount,
                                  std::vector<double>(song.sectionStarts.size(), 0.0));

    StereoDelay delay(static_cast<float>(0.75 * kSamplesPerBeat), 0.42f, 4500.0f, 250.0f);
    Reverb reverb(2.6f, 1.0f, 5500.0f);

    // Kicks and impacts leave a little DC and sub-sonic drift; it would only eat headroom.
    OnePole dcL, dcR;
    dcL.set(10.0f);
    dcR.set(10.0f);

    // Interleaved stereo: frame f is stored at 2f (left) and 2f + 1 (right).
    std::vector<float> out(static_cast<size_t>(kSongFrames) * 2, 0.0f);
    float trackL[kBlock], trackR[kBlock], pump[kBlock];
    float dryL[kBlock], dryR[kBlock], delayL[kBlock], delayR[kBlock], verbL[kBlock], verbR[kBlock];

    for (long frame = 0; frame < kSongFrames; frame += kBlock) {
        const int n = static_cast<int>(std::min<long>(kBlock, kSongFrames - frame));
        const double beat0 = static_cast<double>(frame) / kSamplesPerBeat;
        const double beat1 = static_cast<double>(frame + n) / kSamplesPerBeat;
        pumpBlock(kicks, kickDepth, frame, n, pump);
        std::fill_n(dryL, n, 0.0f);
        std::fill_n(dryR, n, 0.0f);
        std::fill_n(delayL, n, 0.0f);
        std::fill_n(delayR, n, 0.0f);
        std::fill_n(verbL, n, 0.0f);
        std::fill_n(verbR, n, 0.0f);
        size_t section = 0;
        // The whole block counts towards the last section that starts at or before its first beat,
        // so sectionStarts must be ascending.
        while (section + 1 < song.sectionStarts.size() && song.sectionStarts[section + 1] <= beat0)
            ++section;

        for (size_t t = 0; t < trackCount; ++t) {
            const Track& track = song.tracks[t];
            TrackState& state = states[t];
            // A track with no live voices and no note starting before the block ends is skipped
            // entirely.
            if (state.voices.empty() && (state.nextNote >= state.starts.size() ||
                                         state.starts[state.nextNote] >= frame + n))
                continue;
            std::fill_n(trackL, n, 0.0f);
            std::fill_n(trackR, n, 0.0f);
            VoiceContext context{frame, track.brightness.at(beat0, 0.0f)};

            // Existing voices render first, and any voice that returns false is removed.
            for (auto it = state.voices.begin(); it != state.voices.end();) {
                if ((*it)->render(trackL, trackR, n, context))
                    ++it;
                else
                    it = state.voices.erase(it);
            }
            for (; state.nextNote < state.starts.size() &&
                   state.starts[state.nextNote] < frame + n;
                 ++state.nextNote) {
                // A note that starts before the block, such as one at a negative beat, starts at
                // the block's first frame.
                const long offset = std::max(0L, state.starts[state.nextNote] - frame);
                // The seed depends only on the track and the note index, so each voice's noise is
                // the same no matter how the work is ordered.
                const uint32_t seed = mixSeed(static_cast<uint32_t>(t) + 1,
                                              static_cast<uint32_t>(state.nextNote));
                auto voice = track.instrument->play(track.notes[state.nextNote], seed);
                // The late start's context frame points at the voice's first sample, which keeps
                // beat-locked modulation on the grid.
                VoiceContext late{frame + offset, context.brightness};
                // A voice that has already finished within its first partial block is never kept.
                if (voice->render(trackL + offset, trackR + offset, n - static_cast<int>(offset), late))
                    state.voices.push_back(std::move(voice));
            }

            const float g0 = dbToGain(track.gainDb + track.gain.at(beat0, 0.0f));
            const float g1 = dbToGain(track.gainDb + track.gain.at(beat1, 0.0f));
            double power = 0.0;
            for (int i = 0; i < n; ++i) {
                // The gain moves linearly from the start-of-block automation value towards the end
                // value, and pump then ducks it: a track pump of 0.5 during a full dip halves the
                // gain.
                const float g = (g0 + (g1 - g0) * static_cast<float>(i) / kBlock) *
                                (1.0f - track.pump * pump[i]);
                const float l = trackL[i] * g, r = trackR[i] * g;
                power += static_cast<double>(l) * l + static_cast<double>(r) * r;
                dryL[i] += l;
                dryR[i] += r;
                delayL[i] += l * track.delaySend;
                delayR[i] += r * track.delaySend;
                verbL[i] += l * track.reverbSend;
                verbR[i] += r * track.reverbSend;
            }
            if (report && !song.sectionStarts.empty())
                report->trackPower[t][section] += power;
        }

        for (int i = 0; i < n; ++i) {
            float l, r;
            delay.process(delayL[i], delayR[i], l, r);
            dryL[i] += l;
            dryR[i] += r;
            // Echoes sit in the same room as the dry sound.
            verbL[i] += 0.4f * l;
            verbR[i] += 0.4f * r;
            // The reverb receives the summed sends plus the echoes.
            reverb.process(verbL[i], verbR[i], l, r);
            // A 10 Hz high pass on the sum removes DC before the result is stored.
            out[2 * static_cast<size_t>(frame + i)] = dcL.high(dryL[i] + l);
            out[2 * static_cast<size_t>(frame + i) + 1] = dcR.high(dryR[i] + r);
        }
    }

    // Loudness is measured over the song's beats only.
    const size_t songSamples = 2 * static_cast<size_t>(beatToFrame(kSongBeats));
    double power = 0.0;
    for (size_t i = 0; i < songSamples; ++i)
        power += static_cast<double>(out[i]) * out[i];
    // Scales the whole mix so that its RMS equals mixRmsDb: a mix at half the target RMS is
    // doubled.
    const float level = dbToGain(master.mixRmsDb) /
                        static_cast<float>(std::sqrt(power / static_cast<double>(songSamples)));
    Compressor glue(-17.0f, 2.0f, 0.015f, 0.25f, 2.0f);
    for (size_t i = 0; i < out.size(); i += 2) {
        out[i] *= level;
        out[i + 1] *= level;
        glue.process(out[i], out[i + 1]);
    }
    limit(out, dbToGain(master.ceilingDb), 0.12f);
    const long fadeFrames = static_cast<long>(master.fadeSeconds * kSampleRate);
    // Linear fade over the last fadeFrames frames: the final frame gets 0, and with fadeFrames 100
    // the frame 50 from the end gets 0.5.
    for (long i = 0; i < fadeFrames && i < kSongFrames; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fadeFrames);
        const size_t f = static_cast<size_t>(kSongFrames - 1 - i);
        out[2 * f] *= g;
        out[2 * f + 1] *= g;
    }
    return out;
}

} // namespace tools::music
