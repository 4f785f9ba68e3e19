// The effect units of the soundtrack's mixer: a tempo-synced ping-pong delay, a feedback-delay-
// network reverb, a bus compressor and the master limiter. Effects run on stereo pairs; the
// limiter runs once over the finished song, so it can look ahead as far as it likes.
#pragma once

#include "Dsp.h"

#include <array>
#include <vector>

namespace tools::music {

class StereoDelay {
public:
    StereoDelay(float delayFrames, float feedback, float lowpassHz, float highpassHz);
    void process(float inL, float inR, float& outL, float& outR);

private:
    DelayLine left, right;
    float frames, feedback;
    OnePole lowL, lowR, highL, highR;
};

// Eight delay lines mixed through a Hadamard matrix, each damped by a low pass, behind a short
// chain of all-pass diffusers: a dense, smooth tail with no ringing modes for a few multiplies.
class Reverb {
public:
    Reverb(float seconds, float size, float dampHz);
    void process(float inL, float inR, float& outL, float& outR);

private:
    static constexpr int kLines = 8;
    struct Line {
        std::vector<float> buffer;
        size_t pos = 0;
        float feedback = 0.0f;
        OnePole damp;
    };
    struct AllPass {
        std::vector<float> buffer;
        size_t pos = 0;
    };
    float diffuse(AllPass& a, float x);

    std::array<Line, kLines> lines;
    std::array<AllPass, 4> diffusers;
    DelayLine predelay;
    OnePole inputHigh;
};

// Stereo-linked RMS compressor; it evens out how loud the sections are before the limiter.
class Compressor {
public:
    Compressor(float thresholdDb, float ratio, float attack, float release, float makeupDb);
    void process(float& l, float& r);

private:
    float threshold, slope, makeup;
    float detectK, attackK, releaseK;
    float power = 0.0f, reduction = 0.0f;
};

// Scales interleaved stereo so that no sample exceeds ceiling: the gain reaches each peak through
// a short ramp ahead of it and recovers with the given release time.
void limit(std::vector<float>& interleaved, float ceiling, float releaseSeconds);

} // namespace tools::music
