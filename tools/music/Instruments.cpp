// The voices behind the instrument patches. Each voice owns its oscillators, envelopes, filters
// and noise source; modulation that need not be per sample (filter cutoff, pitch) is updated every
// kControlFrames to keep the whole song cheap to render.
#include "Instruments.h"

#include <array>

namespace tools::music {
namespace {

// Turns patches into voices: makeInstrument wraps a copy of the patch in a PatchInstrument, whose
// play builds the matching voice class for each note, and that voice then adds itself into the
// caller's stereo buffers block by block until render returns false. Every voice builds on the
// Voice base, which fixes pan gains, velocity, gate length and a seeded Rng, and counts age in
// samples across calls. Drums and bells ignore the gate and run until their own decays go quiet;
// the synth releases its envelopes at the gate, and the riser and rain stop there. Slow modulation
// is recomputed every kControlFrames samples of a voice's age.
constexpr int kControlFrames = 32;
// Lifts constant-power gains so that a centred source keeps unity: sqrt(0.5) times kSqrt2 is 1 on
// each side.
constexpr float kSqrt2 = 1.41421356f;

// Exponential decay state: value() then step() once a sample.
class Decay {
public:
    // Geometric decay from start, multiplied by k once per sample. step returns the level before
    // multiplying, so the first call yields start itself, for example 1.0.
    explicit Decay(float seconds, float start = 1.0f) : level(start), k(decayCoef(seconds)) {}
    float step()
    {
        const float v = level;
        level *= k;
        return v;
    }
    // -60 dB: below that a decaying voice is masked by anything else playing.
    bool silent() const { return level < 1e-3f; }

private:
    // Never reset, so each Decay shapes one pass only.
    float level;
    float k;
};

// Subtractive voice: up to kMaxUnison detuned saws plus square, sub, sine and noise go through a
// low pass on each side and are shaped by the amp envelope. Pitch and cutoff are refreshed by
// control every kControlFrames samples. Among these voices it is the one that releases its
// envelopes at the gate.
class SynthVoice final : public Voice {
public:
    // Unison is clamped to 1..7. Stereo is used only with spread and more than one saw, because a
    // single saw has nothing to spread.
    SynthVoice(const SynthPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), pitch(note.pitch), amp(patch.amp.make()),
          filterEnv(patch.filterEnv.make()), count(std::clamp(patch.osc.unison, 1, kMaxUnison)),
          stereo(patch.osc.spread > 0.0f && count > 1)
    {
        for (int i = 0; i < count; ++i) {
            saws[i] = Osc(rng.unit());
            // The saws are spaced evenly across -1..1: three saws sit at -1, 0 and 1, so their
            // detune is -detuneCents, 0 and +detuneCents. A lone saw sits at 0.
            const float position = count > 1 ? 2.0f * i / (count - 1) - 1.0f : 0.0f;
            detune[i] = p.osc.detuneCents * position;
            // Alternate sides so the outer, most detuned saws end up widest.
            const float x = p.osc.spread * position * (i % 2 ? 1.0f : -1.0f);
            // Constant power: the squares of sqrt(1 - x) and sqrt(1 + x) sum to 2. So x = 0 gives
            // 1 on both sides, and x = 1 gives 0 left and about 1.41 right.
            gainL[i] = stereo ? std::sqrt(0.5f * (1.0f - x)) * kSqrt2 : 1.0f;
            gainR[i] = stereo ? std::sqrt(0.5f * (1.0f + x)) * kSqrt2 : 1.0f;
        }
        // Divides by the square root of the saw count, as when summing uncorrelated signals: with
        // four saws, each is scaled to half the saw level.
        sawNorm = p.osc.saw / std::sqrt(static_cast<float>(count));
    }

    // age carries on across calls, so the control grid and the gate test follow the voice's own
    // time, not the block boundaries.
    bool render(float* left, float* right, int frames, const VoiceContext& context) override
    {
        const float gain = velocity * p.level;
        for (int i = 0; i < frames; ++i, ++age) {
            // Runs before this sample's filterEnv.next, so control reads the previous sample's
            // filter level; at age 0 that is the initial 0.
            if (age % kControlFrames == 0)
                control(context, i);
            // The equality test fires exactly once, when the gate ends. A zero-length note
            // releases on its first sample.
            if (age == gateFrames) {
                amp.release();
                filterEnv.release();
            }
            const float a = amp.next() * gain;
            filterLevel = filterEnv.next();
            float l = 0.0f, r = 0.0f;
            for (int k = 0; k < count; ++k) {
                const float s = saws[k].saw(hz[k]);
                l += s * gainL[k];
                r += s * gainR[k];
            }
            float mono = 0.0f;
            // The square, sub and sine follow hz[0], the first unison saw, which carries
            // -detuneCents when count is above one. They are mono and are added equally to both
            // sides.
            if (p.osc.square != 0.0f)
                mono += p.osc.square * squareOsc.square(hz[0], p.osc.pulseWidth);
            if (p.osc.sub != 0.0f)
                mono += p.osc.sub * subOsc.sine(hz[0] * 0.5f);
            if (p.osc.sine != 0.0f)
                mono += p.osc.sine * sineOsc.sine(hz[0]);
            if (p.osc.noise != 0.0f)
                mono += p.osc.noise * rng.bipolar();
            l = l * sawNorm + mono;
            // Without stereo, every gainR equals gainL (both 1), so r would repeat l and only
            // filterL is run.
            if (stereo) {
                r = r * sawNorm + mono;
                left[i] += saturate(filterL.low(l), p.drive) * a * panLeft;
                right[i] += saturate(filterR.low(r), p.drive) * a * panRight;
            } else {
                const float m = saturate(filterL.low(l), p.drive) * a;
                left[i] += m * panLeft;
                right[i] += m * panRight;
            }
            // The final sample is already mixed in before the voice reports that it is finished.
            if (amp.done())
                return false;
        }
        return true;
    }

private:
    static constexpr int kMaxUnison = 7;

    // t is seconds since the note began. The glide offset shrinks by a factor of e every
    // glideTime: 12 semis with glideTime 0.05 leave about 4.4 semis at t = 0.05. Vibrato starts
    // after vibratoDelay and fades in linearly over 0.4 s.
    void control(const VoiceContext& context, int offset)
    {
        const float t = static_cast<float>(age) / kRate;
        float semis = p.pitch.glideSemis * std::exp(-t / p.pitch.glideTime);
        if (p.pitch.vibratoSemis != 0.0f && t > p.pitch.vibratoDelay) {
            const float fadeIn = std::min(1.0f, (t - p.pitch.vibratoDelay) / 0.4f);
            semis += p.pitch.vibratoSemis * fadeIn * std::sin(2.0f * kPi * p.pitch.vibratoHz * t);
        }
        const float base = noteHz(pitch + semis);
        // Each saw runs at the glided base frequency times 2^(cents/1200), so +1200 cents doubles
        // it.
        for (int k = 0; k < count; ++k)
            hz[k] = base * std::exp2(detune[k] / 1200.0f);

        // Cutoff offset in octaves. The filter envelope is weighted from 0.6 at velocity 0 to 1 at
        // velocity 1. Key tracking adds keyTrack octaves per 12 semitones above note 60 (note 72
        // with keyTrack 1 gives +1), using the note pitch rather than the glided one. The track's
        // brightness is added on top.
        float octaves = p.filter.envOctaves * filterLevel * (0.6f + 0.4f * velocity) +
                        p.filter.keyTrack * (pitch - 60.0f) / 12.0f + context.brightness;
        if (p.filter.lfoOctaves != 0.0f) {
            // Locked to the song's beat grid, not to the note, so every note wobbles in time.
            const double beat = static_cast<double>(context.frame + offset) / kSamplesPerBeat;
            const double cycle = beat / p.filter.lfoBeats;
            const float phase = static_cast<float>(cycle - std::floor(cycle));
            // Raised cosine that goes from 0 up to lfoOctaves and back once per lfoBeats: it is
            // zero on the grid points and at full swing half way between them.
            octaves += p.filter.lfoOctaves * (0.5f - 0.5f * std::cos(2.0f * kPi * phase));
        }
        // Exponential in octaves: cutoffHz 2000 gives 4000 Hz at +1 octave and 1000 Hz at -1.
        const float cutoff = p.filter.cutoffHz * std::exp2(octaves);
        filterL.set(cutoff, p.filter.resonance);
        filterR.set(cutoff, p.filter.resonance);
    }

    const SynthPatch& p;
    float pitch;
    Adsr amp, filterEnv;
    float filterLevel = 0.0f;
    int count;
    bool stereo;
    float sawNorm = 1.0f;
    std::array<Osc, kMaxUnison> saws{};
    std::array<float, kMaxUnison> detune{}, gainL{}, gainR{}, hz{};
    Osc squareOsc, subOsc, sineOsc;
    Svf filterL, filterR;
};

// Sine whose frequency falls from startHz to endHz, plus a short low-passed noise click and an
// optional low-passed rumble. It ignores the gate and runs until its decays go quiet.
class KickVoice final : public Voice {
public:
    KickVoice(const KickPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), sweep(patch.sweep), body(patch.decay), click(0.003f),
          rumble(patch.noiseDecay)
    {
        noiseFilter.set(p.noiseLowpass);
        // A beater, not a spark: the click stays under the hats' band.
        clickFilter.set(4000.0f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level;
        for (int i = 0; i < frames; ++i, ++age) {
            // sweep goes from 1 towards 0, so the frequency starts at startHz and settles
            // exponentially on endHz. With 160 and 48 Hz it passes 104 Hz when sweep reads 0.5.
            const float hz = p.endHz + (p.startHz - p.endHz) * sweep.step();
            float x = osc.sine(hz) * body.step();
            x += p.click * clickFilter.low(rng.bipolar()) * click.step();
            if (p.noise != 0.0f)
                x += p.noise * noiseFilter.low(rng.bipolar()) * rumble.step();
            x = saturate(x, p.drive) * gain;
            place(left, right, i, x);
        }
        // The click's decay is not checked: the voice lives while the body, or an enabled rumble,
        // stays above -60 dB.
        return !body.silent() || (p.noise != 0.0f && !rumble.silent());
    }

private:
    const KickPatch& p;
    Osc osc;
    Decay sweep, body, click, rumble;
    OnePole noiseFilter, clickFilter;
};

// Two sine partials whose pitch drops onto toneHz, plus high-passed noise. Like the kick, it
// ignores the gate.
class SnareVoice final : public Voice {
public:
    SnareVoice(const SnarePatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), drop(0.015f), tone(patch.toneDecay), noise(patch.noiseDecay)
    {
        noiseFilter.set(p.noiseHz, 0.2f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level;
        for (int i = 0; i < frames; ++i, ++age) {
            // drop starts at 1, so the tone begins 40 % above toneHz (185 Hz becomes 259 Hz) and
            // falls back as drop decays.
            const float hz = p.toneHz * (1.0f + 0.4f * drop.step());
            const float shell = 0.7f * low.sine(hz) + 0.3f * high.sine(hz * 1.63f);
            float x = p.tone * shell * tone.step();
            x += p.noise * noiseFilter.high(rng.bipolar()) * noise.step();
            x = saturate(x, p.drive) * gain;
            place(left, right, i, x);
        }
        // Ends only when both the tone and the noise have decayed below -60 dB.
        return !noise.silent() || !tone.silent();
    }

private:
    const SnarePatch& p;
    Osc low, high;
    Decay drop, tone, noise;
    Svf noiseFilter;
};

// Each side has its own noise generator and its own band centre, 7 % apart, so the bursts differ
// between left and right.
class ClapVoice final : public Voice {
public:
    ClapVoice(const ClapPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), noiseR(mixSeed(seed, 7))
    {
        filterL.set(p.bandHz, 0.7f);
        filterR.set(p.bandHz * 1.07f, 0.7f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level * 2.0f;
        for (int i = 0; i < frames; ++i, ++age) {
            const float t = static_cast<float>(age) / kRate;
            float env;
            // During the first kBurstEnd seconds the envelope restarts every kBurstGap, giving
            // three 2.5 ms spikes at 0, 10.5 and 21 ms. After that a single tail starts at 0.8 and
            // decays with p.decay as its time constant.
            if (t < kBurstEnd)
                env = std::exp(-std::fmod(t, kBurstGap) / 0.0025f);
            else
                env = 0.8f * std::exp(-(t - kBurstEnd) / p.decay);
            left[i] += filterL.band(rng.bipolar()) * env * gain * panLeft;
            right[i] += filterR.band(noiseR.bipolar()) * env * gain * panRight;
        }
        // Stops nine time constants into the tail, where 0.8 times exp(-9) is about 1e-4. With
        // decay 0.18 that is about 1.65 s after the note starts.
        return static_cast<float>(age) / kRate < kBurstEnd + 9.0f * p.decay;
    }

private:
    static constexpr float kBurstGap = 0.0105f;
    static constexpr float kBurstEnd = 3.0f * kBurstGap;
    const ClapPatch& p;
    Rng noiseR;
    Svf filterL, filterR;
};

class MetalVoice final : public Voice {
public:
    MetalVoice(const MetalPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), noiseR(mixSeed(seed, 11)), env(patch.decay)
    {
        // Base frequencies of the square bank, each scaled by tuning. Each square starts at a
        // random phase taken from the voice's Rng.
        static constexpr std::array<float, 6> kBank{205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
        for (size_t i = 0; i < kBank.size(); ++i) {
            bank[i] = Osc(rng.unit());
            bankHz[i] = kBank[i] * p.tuning;
        }
        for (Svf* f : {&hpL1, &hpL2, &hpR1, &hpR2})
            f->set(p.highpassHz, 0.1f);
        // The attack ramp adds attackStep per sample until it reaches 1. The max keeps the step at
        // 1 or below, so an attack shorter than one sample plays at full level from the first
        // sample.
        attackStep = 1.0f / std::max(p.attack * kRate, 1.0f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level * 1.5f;
        for (int i = 0; i < frames; ++i, ++age) {
            float metal = 0.0f;
            for (size_t k = 0; k < bank.size(); ++k)
                metal += bank[k].square(bankHz[k]);
            // The six squares are averaged and weighted by metallic, and noise takes the remaining
            // 1 - metallic: metallic 1 is pure bank and 0 is pure noise.
            metal *= p.metallic / 6.0f;
            rise = std::min(1.0f, rise + attackStep);
            const float e = env.step() * rise * gain;
            // Two high passes in series on each side steepen the cut below highpassHz. The two
            // sides differ only in their noise generator.
            const float l = hpL2.high(hpL1.high(metal + (1.0f - p.metallic) * rng.bipolar()));
            const float r = hpR2.high(hpR1.high(metal + (1.0f - p.metallic) * noiseR.bipolar()));
            left[i] += l * e * panLeft;
            right[i] += r * e * panRight;
        }
        // Ignores the gate: the voice ends when env falls below -60 dB.
        return !env.silent();
    }

private:
    const MetalPatch& p;
    Rng noiseR;
    Decay env;
    float rise = 0.0f, attackStep = 1.0f;
    std::array<Osc, 6> bank{};
    std::array<float, 6> bankHz{};
    Svf hpL1, hpL2, hpR1, hpR2;
};

class PercVoice final : public Voice {
public:
    PercVoice(const PercPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), hz(noteHz(note.pitch)), drop(patch.dropTime),
          body(patch.decay), overtone(patch.decay * 0.4f), noise(patch.noiseDecay)
    {
        noiseFilter.set(p.noiseHz, 0.4f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level;
        for (int i = 0; i < frames; ++i, ++age) {
            // drop starts at 1, so the strike begins at pitchDrop times the note frequency and
            // falls onto it. With pitchDrop 1.5, a 200 Hz tom starts at 300 Hz.
            const float f = hz * (1.0f + (p.pitchDrop - 1.0f) * drop.step());
            // Rises linearly from 0 on the first sample to 1 after 0.5 ms of age.
            const float rise = std::min(1.0f, static_cast<float>(age) / (0.0005f * kRate));
            float x = osc.sine(f) * body.step();
            if (p.partial != 0.0f)
                x += p.partial * partialOsc.sine(f * p.partialRatio) * overtone.step();
            if (p.noise != 0.0f)
                x += p.noise * noiseFilter.band(rng.bipolar()) * noise.step();
            x *= rise * gain;
            place(left, right, i, x);
        }
        // Only the body decides when the voice ends; any noise or overtone still sounding at that
        // point is cut off.
        return !body.silent();
    }

private:
    const PercPatch& p;
    float hz;
    Osc osc, partialOsc;
    Decay drop, body, overtone, noise;
    Svf noiseFilter;
};

class FmVoice final : public Voice {
public:
    FmVoice(const FmPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), hz(noteHz(note.pitch)), index(patch.indexDecay),
          body(patch.decay), noise(patch.noiseDecay)
    {
        attackStep = 1.0f / std::max(p.attack * kRate, 1.0f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level;
        // Carrier phase advance per sample, in cycles. The note's pitch never changes, so this is
        // computed once per block.
        const float dt = hz / kRate;
        for (int i = 0; i < frames; ++i, ++age) {
            // The modulation depth in radians starts at index and decays with indexDecay, so the
            // tone grows purer as it rings.
            const float m = modulator.sine(hz * p.ratio) * p.index * index.step();
            // Phase modulation: the modulator is added to the carrier's phase, not to its
            // frequency.
            float x = std::sin(2.0f * kPi * carrier + m);
            carrier += dt;
            // Keeps the carrier phase within [0, 1) so that float precision holds over long notes.
            carrier -= std::floor(carrier);
            rise = std::min(1.0f, rise + attackStep);
            x *= body.step() * rise;
            if (p.noise != 0.0f)
                x += p.noise * rng.bipolar() * noise.step();
            x *= gain;
            place(left, right, i, x);
        }
        // Ends with the body; the noise decay is not checked.
        return !body.silent();
    }

private:
    const FmPatch& p;
    float hz;
    float carrier = 0.0f;
    float rise = 0.0f, attackStep = 1.0f;
    Osc modulator;
    Decay index, body, noise;
};

class RiserVoice final : public Voice {
public:
    RiserVoice(const RiserPatch& patch, const Note& note, uint32_t seed)
        : Voice(note, seed), p(patch), noiseR(mixSeed(seed, 3)), hz(noteHz(note.pitch))
    {
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        const float gain = velocity * p.level;
        // The max keeps the divisor at 1 or more, so a zero-length note does not divide by zero;
        // such a note renders nothing.
        const float length = static_cast<float>(std::max(gateFrames, 1L));
        // Stops at the gate, so the sound ends exactly at the note's end.
        for (int i = 0; i < frames && age < gateFrames; ++i, ++age) {
            const float t = static_cast<float>(age) / length;
            if (age % kControlFrames == 0) {
                // The filter centre moves exponentially with t, from fromHz at 0 to toHz at 1:
                // half way from 300 to 9000 it is about 1643 Hz. The right filter sits 5 % higher.
                const float f = p.fromHz * std::pow(p.toHz / p.fromHz, t);
                filterL.set(f, p.resonance);
                filterR.set(f * 1.05f, p.resonance);
            }
            // Linear fade over the last 4 ms before the gate, so the stop is not a hard step;
            // before that the factor stays at 1.
            const float tail = std::min(1.0f, static_cast<float>(gateFrames - age) / (0.004f * kRate));
            // Squaring t keeps the start quiet: a quarter of full gain half way through, and full
            // gain just before the tail.
            const float e = t * t * tail * gain;
            // The saw rises one octave across the note, from the note's pitch at t = 0 towards
            // double that pitch.
            const float tone = p.tone * saw.saw(hz * std::exp2(t));
            left[i] += filterL.band(rng.bipolar() + tone) * e * panLeft;
            right[i] += filterR.band(noiseR.bipolar() + tone) * e * panRight;
        }
        return age < gateFrames;
    }

private:
    const RiserPatch& p;
    Rng noiseR;
    float hz;
    Osc saw;
    Svf filterL, filterR;
};

class RainVoice final : public Voice {
public:
    RainVoice(const RainPatch& patch, const Note& note, uint32_t seed) : Voice(note, seed), p(patch)
    {
        hissL.set(3500.0f, 0.1f);
        hissR.set(3800.0f, 0.1f);
    }

    bool render(float* left, float* right, int frames, const VoiceContext&) override
    {
        // Probability of a new droplet on each sample, which gives dropsPerSecond on average.
        const float chance = p.dropsPerSecond / kRate;
        // The fade in and the fade out each take 1.5 s. On a note shorter than 3 s they overlap
        // and the gain never reaches 1.
        const float fade = 1.5f * kRate;
        for (int i = 0; i < frames && age < gateFrames; ++i, ++age) {
            if (rng.unit() < chance)
                spawn();
            const float in = std::min(1.0f, static_cast<float>(age) / fade);
            const float out = std::min(1.0f, static_cast<float>(gateFrames - age) / fade);
            const float gain = velocity * p.level * in * out;
            // Both sides draw from the same generator one after the other, so each side gets
            // different noise.
            float l = p.bed * hissL.band(rng.bipolar());
            float r = p.bed * hissR.band(rng.bipolar());
            // Drops below 1e-4 are skipped, and their slots wait for spawn to reuse them.
            for (Drop& d : drops) {
                if (d.level < 1e-4f)
                    continue;
                const float s = d.osc.sine(d.hz) * d.level;
                d.hz *= 1.00004f; // a droplet rises as it rings: the "plink" of water
                d.level *= d.k;
                l += s * d.left;
                r += s * d.right;
            }
            left[i] += l * gain;
            right[i] += r * gain;
        }
        return age < gateFrames;
    }

private:
    struct Drop {
        Osc osc;
        float hz = 0.0f, level = 0.0f, k = 0.0f, left = 0.0f, right = 0.0f;
    };

    void spawn()
    {
        // The sixteen slots are reused in turn, so the seventeenth drop replaces the first whether
        // or not it has died away.
        Drop& d = drops[next++ % drops.size()];
        // Pitch ranges from 1600 Hz up to 1600 times 2^1.8, about 5570 Hz, spread evenly in
        // octaves.
        d.hz = 1600.0f * std::exp2(1.8f * rng.unit());
        const float u = rng.unit();
        // Squaring a uniform value favours quiet drops: the level runs from 0.15 to 1, and half of
        // the drops fall below about 0.36.
        d.level = 0.15f + 0.85f * u * u;
        d.k = decayCoef(0.003f + 0.008f * rng.unit());
        const float pan = rng.bipolar();
        // Constant power without the kSqrt2 lift: the squares of left and right sum to 1.
        d.left = std::sqrt(0.5f * (1.0f - pan));
        d.right = std::sqrt(0.5f * (1.0f + pan));
    }

    const RainPatch& p;
    std::array<Drop, 16> drops{};
    size_t next = 0;
    Svf hissL, hissR;
};

// Holds its own copy of the patch, and every voice keeps a reference to that copy, so the
// instrument must outlive every voice it has played.
template <class V, class P>
class PatchInstrument final : public Instrument {
public:
    explicit PatchInstrument(const P& patch) : patch(patch) {}
    std::unique_ptr<Voice> play(const Note& note, uint32_t seed) const override
    {
        return std::make_unique<V>(patch, note, seed);
    }

private:
    P patch;
};

} // namespace

// gateFrames truncates length times kSamplesPerBeat to whole frames.
Voice::Voice(const Note& note, uint32_t seed)
    : velocity(note.velocity), gateFrames(static_cast<long>(note.length * kSamplesPerBeat)),
      rng(seed)
{
    // Pan -1..1 maps to an angle of 0..π/2. At centre (π/4), cos and sin are both sqrt(0.5), which
    // kSqrt2 lifts to 1; hard left gives about 1.41 left and 0 right.
    const float angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
    panLeft = std::cos(angle) * kSqrt2;
    panRight = std::sin(angle) * kSqrt2;
}

// V is given explicitly and P is deduced from the patch, which is copied into the new instrument.
template <class V, class P>
std::unique_ptr<Instrument> instrument(const P& patch)
{
    return std::make_unique<PatchInstrument<V, P>>(patch);
}

// clang-format off
std::unique_ptr<Instrument> makeInstrument(const SynthPatch& p) { return instrument<SynthVoice>(p); }
// Each overload picks the voice class that matches its patch type.
std::unique_ptr<Instrument> makeInstrument(const KickPatch& p) { return instrument<KickVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const SnarePatch& p) { return instrument<SnareVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const ClapPatch& p) { return instrument<ClapVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const MetalPatch& p) { return instrument<MetalVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const PercPatch& p) { return instrument<PercVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const FmPatch& p) { return instrument<FmVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const RiserPatch& p) { return instrument<RiserVoice>(p); }
std::unique_ptr<Instrument> makeInstrument(const RainPatch& p) { return instrument<RainVoice>(p); }
// clang-format on

} // namespace tools::music
