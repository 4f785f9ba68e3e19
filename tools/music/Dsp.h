// Building blocks of the soundtrack synthesiser: seeded noise, band-limited oscillators,
// envelopes and filters, all per sample in float. Nothing here reads a clock or a global seed,
// so the same calls give the same samples on every run.
#pragma once

#include "Tempo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tools::music {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kSampleRate);

inline float noteHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
// Per-sample factor that decays to 1/e in the given time.
inline float decayCoef(float seconds) { return std::exp(-1.0f / (std::max(seconds, 1e-4f) * kRate)); }

// Avalanche mix so that neighbouring seeds (note 1, note 2, ...) give unrelated noise.
inline uint32_t mixSeed(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h ? h : 1u;
}

// xorshift32: cheap, and each voice owns one, so its noise does not depend on what else plays.
class Rng {
public:
    explicit Rng(uint32_t seed = 1) : state(seed ? seed : 0x2545F491u) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float bipolar() { return static_cast<float>(next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

private:
    uint32_t state;
};

// Residual that cancels the step of a naive saw/square at a phase wrap (PolyBLEP); without it the
// upper harmonics fold back as inharmonic whistles.
inline float polyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

class Osc {
public:
    Osc() = default;
    explicit Osc(float startPhase) : phase(startPhase) {}

    float saw(float hz)
    {
        const float dt = std::min(hz / kRate, 0.5f);
        const float v = 2.0f * phase - 1.0f - polyBlep(phase, dt);
        advance(dt);
        return v;
    }
    float square(float hz, float width = 0.5f)
    {
        const float dt = std::min(hz / kRate, 0.5f);
        float v = phase < width ? 1.0f : -1.0f;
        v += polyBlep(phase, dt);
        float t = phase - width;
        if (t < 0.0f)
            t += 1.0f;
        v -= polyBlep(t, dt);
        advance(dt);
        // A pulse that is not half high carries DC; take it out so filters and the limiter's
        // headroom see only the wave.
        return v - (2.0f * width - 1.0f);
    }
    float sine(float hz)
    {
        const float v = std::sin(2.0f * kPi * phase);
        advance(hz / kRate);
        return v;
    }
    float value() const { return phase; }

private:
    void advance(float dt)
    {
        phase += dt;
        phase -= std::floor(phase);
    }
    float phase = 0.0f;
};

// Linear attack, exponential decay and release; the exponential segments sound natural and need
// one multiply a sample.
class Adsr {
public:
    Adsr() = default;
    Adsr(float attack, float decay, float sustain, float release)
        : attackStep(1.0f / std::max(attack * kRate, 1.0f)), decayK(decayCoef(decay / 3.0f)),
          sustain(sustain), releaseK(decayCoef(release / 3.0f))
    {
    }

    void release() { stage = stage == Stage::Done ? stage : Stage::Release; }
    bool done() const { return stage == Stage::Done; }
    float next()
    {
        switch (stage) {
        case Stage::Attack:
            level += attackStep;
            if (level >= 1.0f) {
                level = 1.0f;
                stage = Stage::Decay;
            }
            break;
        case Stage::Decay:
            level = sustain + (level - sustain) * decayK;
            break;
        case Stage::Release:
            level *= releaseK;
            if (level < 1e-3f) {
                level = 0.0f;
                stage = Stage::Done;
            }
            break;
        case Stage::Done:
            break;
        }
        return level;
    }

private:
    enum class Stage { Attack, Decay, Release, Done };
    Stage stage = Stage::Attack;
    float level = 0.0f;
    float attackStep = 1.0f;
    float decayK = 0.0f;
    float sustain = 1.0f;
    float releaseK = 0.0f;
};

// Trapezoidal state-variable filter: stays stable and in tune under fast cutoff sweeps, and gives
// low, band and high pass from one state.
class Svf {
public:
    // resonance 0 (none) to just under 1 (self-oscillation).
    void set(float hz, float resonance)
    {
        const float fc = std::clamp(hz, 16.0f, kRate * 0.45f);
        const float g = std::tan(kPi * fc / kRate);
        k = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.98f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void process(float v0)
    {
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        lowOut = v2;
        bandOut = v1;
        highOut = v0 - k * v1 - v2;
    }
    float low(float v)
    {
        process(v);
        return lowOut;
    }
    float band(float v)
    {
        process(v);
        return bandOut;
    }
    float high(float v)
    {
        process(v);
        return highOut;
    }

private:
    float k = 2.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
    float lowOut = 0.0f, bandOut = 0.0f, highOut = 0.0f;
};

class OnePole {
public:
    void set(float hz) { a = 1.0f - std::exp(-2.0f * kPi * std::min(hz, kRate * 0.45f) / kRate); }
    float low(float v) { return state += a * (v - state); }
    float high(float v) { return v - low(v); }

private:
    float a = 1.0f;
    float state = 0.0f;
};

// Circular buffer read at a fractional delay (linear interpolation).
class DelayLine {
public:
    explicit DelayLine(int maxFrames = 1) : buffer(static_cast<size_t>(maxFrames) + 2, 0.0f) {}
    void write(float v)
    {
        buffer[pos] = v;
        pos = pos + 1 == buffer.size() ? 0 : pos + 1;
    }
    // Delay of 1 is the sample written last.
    float read(float frames) const
    {
        const float clamped = std::clamp(frames, 1.0f, static_cast<float>(buffer.size() - 2));
        const auto whole = static_cast<size_t>(clamped);
        const float frac = clamped - static_cast<float>(whole);
        const float a = at(whole), b = at(whole + 1);
        return a + (b - a) * frac;
    }

private:
    float at(size_t delay) const
    {
        return buffer[(pos + buffer.size() - delay) % buffer.size()];
    }
    std::vector<float> buffer;
    size_t pos = 0;
};

// Rational approximation of tanh, exact at 0 and reaching 1 at |x| = 3 with zero slope; a
// fraction of the cost of std::tanh, which matters once per sample per voice.
inline float softClip(float x)
{
    if (x <= -3.0f)
        return -1.0f;
    if (x >= 3.0f)
        return 1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Soft clipper normalised so that full scale stays full scale: more drive adds harmonics and
// squashes the peaks instead of making the voice louder.
inline float saturate(float x, float drive)
{
    if (drive <= 0.0f)
        return x;
    return softClip(x * (1.0f + drive)) / softClip(1.0f + drive);
}

} // namespace tools::music
