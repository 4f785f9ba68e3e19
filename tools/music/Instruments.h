// The instruments of the soundtrack: one subtractive synthesiser for everything with a pitch and a
// handful of drum and effect voices made from noise, sine sweeps and FM. An instrument is a patch
// (plain numbers) that starts a voice for each note; the voice renders itself block by block.
#pragma once

#include "Dsp.h"

#include <cstdint>
#include <memory>

namespace tools::music {

struct Note {
    double beat = 0.0;   // start, in beats of the song
    double length = 0.25; // gate, in beats
    float pitch = 60.0f; // MIDI note number
    float velocity = 1.0f;
    float pan = 0.0f;    // -1 left .. 1 right
};

// What a voice needs to know about the song while it plays.
struct VoiceContext {
    long frame = 0;          // song frame of the block's first sample
    float brightness = 0.0f; // the track's filter offset in octaves (automated)
};

class Voice {
public:
    Voice(const Note& note, uint32_t seed);
    virtual ~Voice() = default;
    // Adds the next frames into left and right; false once the voice has fallen silent for good.
    virtual bool render(float* left, float* right, int frames, const VoiceContext& context) = 0;

protected:
    // Adds a mono sample at the note's place in the stereo field.
    void place(float* left, float* right, int i, float x) const
    {
        left[i] += x * panLeft;
        right[i] += x * panRight;
    }

    // Constant-power pan gains.
    float panLeft, panRight;
    float velocity;
    long gateFrames;
    long age = 0;
    Rng rng;
};

class Instrument {
public:
    virtual ~Instrument() = default;
    virtual std::unique_ptr<Voice> play(const Note& note, uint32_t seed) const = 0;
};

struct EnvelopeShape {
    float attack = 0.005f, decay = 0.2f, sustain = 1.0f, release = 0.1f;
    Adsr make() const { return Adsr(attack, decay, sustain, release); }
};

// The oscillators of a synth voice and their levels.
struct OscillatorMix {
    int unison = 1; // detuned saws, spread across the stereo field from the middle outwards
    float detuneCents = 0.0f;
    float spread = 0.0f;
    float saw = 1.0f;
    float square = 0.0f;
    float pulseWidth = 0.5f;
    float sub = 0.0f; // sine an octave down
    float sine = 0.0f;
    float noise = 0.0f;
};

struct FilterSetup {
    float cutoffHz = 2000.0f;
    float resonance = 0.1f;
    float keyTrack = 0.0f; // 1: the cutoff follows the pitch fully
    float envOctaves = 0.0f;
    float lfoOctaves = 0.0f; // cutoff swing locked to the beat grid
    float lfoBeats = 1.0f;
};

struct PitchMotion {
    float glideSemis = 0.0f; // start this far off the note and glide onto it
    float glideTime = 0.05f;
    float vibratoSemis = 0.0f;
    float vibratoHz = 5.0f;
    float vibratoDelay = 0.3f;
};

struct SynthPatch {
    OscillatorMix osc;
    FilterSetup filter;
    EnvelopeShape amp;
    EnvelopeShape filterEnv{0.001f, 0.3f, 0.0f, 0.2f};
    PitchMotion pitch;
    float drive = 0.0f;
    float level = 1.0f;
};

// Sine sweep with a click and a noise body: kick drums, and with long times the low impacts.
struct KickPatch {
    float startHz = 160.0f, endHz = 48.0f, sweep = 0.035f, decay = 0.13f;
    float click = 0.3f;
    float noise = 0.0f, noiseDecay = 0.2f, noiseLowpass = 400.0f;
    float drive = 0.5f;
    float level = 1.0f;
};

struct SnarePatch {
    float toneHz = 185.0f, toneDecay = 0.06f, tone = 0.6f;
    float noiseDecay = 0.15f, noiseHz = 1800.0f, noise = 0.8f;
    float drive = 0.0f;
    float level = 1.0f;
};

// A few quick noise bursts followed by a tail, as hands that never clap at quite the same time.
struct ClapPatch {
    float bandHz = 1100.0f, decay = 0.18f;
    float level = 1.0f;
};

// Inharmonic square bank plus noise through a high pass: hats, rides, crashes, shakers.
struct MetalPatch {
    float decay = 0.05f, attack = 0.0005f, highpassHz = 7000.0f;
    float metallic = 0.5f;
    float tuning = 1.0f; // scales the square bank
    float level = 1.0f;
};

// Pitched strike with a falling pitch: toms, clock ticks, wood blocks.
struct PercPatch {
    float decay = 0.3f, pitchDrop = 1.5f, dropTime = 0.04f;
    float partialRatio = 0.0f, partial = 0.0f;
    float noise = 0.0f, noiseDecay = 0.02f, noiseHz = 3000.0f;
    float level = 1.0f;
};

// Two-operator FM: bells and metallic clanks.
struct FmPatch {
    float ratio = 3.5f, index = 3.0f, indexDecay = 0.5f, decay = 2.0f, attack = 0.002f;
    float noise = 0.0f, noiseDecay = 0.03f;
    float level = 1.0f;
};

// Band-passed noise that sweeps up across the note and stops dead at its end, so the next
// downbeat lands in the silence it leaves.
struct RiserPatch {
    float fromHz = 300.0f, toHz = 9000.0f, resonance = 0.6f;
    float tone = 0.2f; // a saw rising an octave with the noise
    float level = 1.0f;
};

// Rain on stone: random droplets over a faint hiss for as long as the note lasts.
struct RainPatch {
    float dropsPerSecond = 40.0f, bed = 0.15f;
    float level = 1.0f;
};

std::unique_ptr<Instrument> makeInstrument(const SynthPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const KickPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const SnarePatch& patch);
std::unique_ptr<Instrument> makeInstrument(const ClapPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const MetalPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const PercPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const FmPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const RiserPatch& patch);
std::unique_ptr<Instrument> makeInstrument(const RainPatch& patch);

} // namespace tools::music
