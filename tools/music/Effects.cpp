// Delay, reverb, compressor and limiter of the soundtrack's mixer. The reverb's line lengths are
// mutually prime-ish so their echoes never pile up on one period.
#include "Effects.h"

#include <deque>

namespace tools::music {

StereoDelay::StereoDelay(float delayFrames, float feedback, float lowpassHz, float highpassHz)
    : left(static_cast<int>(delayFrames) + 4), right(static_cast<int>(delayFrames) + 4),
      frames(delayFrames), feedback(feedback)
{
    lowL.set(lowpassHz);
    lowR.set(lowpassHz);
    highL.set(highpassHz);
    highR.set(highpassHz);
}

void StereoDelay::process(float inL, float inR, float& outL, float& outR)
{
    // Ping-pong: the input enters on the left, every repeat crosses to the other side, and each
    // pass through the filters darkens and thins it like a tape echo.
    const float l = left.read(frames);
    const float r = right.read(frames);
    left.write(0.5f * (inL + inR) + feedback * highR.high(lowR.low(r)));
    right.write(feedback * highL.high(lowL.low(l)));
    outL = l;
    outR = r;
}

Reverb::Reverb(float seconds, float size, float dampHz)
    : predelay(static_cast<int>(0.03f * kRate))
{
    static constexpr std::array<float, kLines> kLineMs{31.7f, 37.9f, 41.3f, 47.9f,
                                                       53.1f, 61.7f, 67.3f, 73.9f};
    for (int i = 0; i < kLines; ++i) {
        const size_t frames = static_cast<size_t>(kLineMs[i] * size * 0.001f * kRate);
        lines[i].buffer.assign(frames, 0.0f);
        lines[i].feedback = std::pow(10.0f, -3.0f * static_cast<float>(frames) / (seconds * kRate));
        lines[i].damp.set(dampHz);
    }
    static constexpr std::array<float, 4> kDiffuseMs{4.7f, 7.1f, 10.3f, 13.7f};
    for (size_t i = 0; i < diffusers.size(); ++i)
        diffusers[i].buffer.assign(static_cast<size_t>(kDiffuseMs[i] * 0.001f * kRate), 0.0f);
    inputHigh.set(180.0f);
}

float Reverb::diffuse(AllPass& a, float x)
{
    constexpr float g = 0.6f;
    const float delayed = a.buffer[a.pos];
    const float y = delayed - g * x;
    a.buffer[a.pos] = x + g * y;
    a.pos = a.pos + 1 == a.buffer.size() ? 0 : a.pos + 1;
    return y;
}

void Reverb::process(float inL, float inR, float& outL, float& outR)
{
    predelay.write(inputHigh.high(0.5f * (inL + inR)));
    float x = predelay.read(0.02f * kRate);
    for (AllPass& a : diffusers)
        x = diffuse(a, x);

    std::array<float, kLines> o;
    for (int i = 0; i < kLines; ++i)
        o[i] = lines[i].damp.low(lines[i].buffer[lines[i].pos]);
    outL = o[0] - o[2] + o[4] - o[6];
    outR = o[1] - o[3] + o[5] - o[7];

    // Fast Walsh-Hadamard transform: a lossless mix of every line into every other.
    for (int span = 1; span < kLines; span *= 2)
        for (int i = 0; i < kLines; i += 2 * span)
            for (int j = i; j < i + span; ++j) {
                const float a = o[j], b = o[j + span];
                o[j] = a + b;
                o[j + span] = a - b;
            }
    constexpr float norm = 0.35355339f; // 1 / sqrt(8)
    for (int i = 0; i < kLines; ++i) {
        Line& line = lines[i];
        line.buffer[line.pos] = (i % 2 ? -x : x) + line.feedback * o[i] * norm;
        line.pos = line.pos + 1 == line.buffer.size() ? 0 : line.pos + 1;
    }
}

Compressor::Compressor(float thresholdDb, float ratio, float attack, float release, float makeupDb)
    : threshold(thresholdDb), slope(1.0f - 1.0f / ratio), makeup(dbToGain(makeupDb)),
      detectK(decayCoef(0.02f)), attackK(decayCoef(attack)), releaseK(decayCoef(release))
{
}

void Compressor::process(float& l, float& r)
{
    power = detectK * power + (1.0f - detectK) * 0.5f * (l * l + r * r);
    const float levelDb = 10.0f * std::log10(power + 1e-12f);
    const float target = std::max(0.0f, levelDb - threshold) * slope;
    const float k = target > reduction ? attackK : releaseK;
    reduction = target + (reduction - target) * k;
    const float gain = dbToGain(-reduction) * makeup;
    l *= gain;
    r *= gain;
}

namespace {

// Minimum over [i - radius, i + radius] for every i (monotonic queue, linear time).
std::vector<float> slidingMin(const std::vector<float>& v, size_t radius)
{
    const size_t n = v.size();
    std::vector<float> out(n);
    std::deque<size_t> window;
    size_t next = 0;
    for (size_t i = 0; i < n; ++i) {
        for (; next < n && next <= i + radius; ++next) {
            while (!window.empty() && v[window.back()] >= v[next])
                window.pop_back();
            window.push_back(next);
        }
        while (window.front() + radius < i)
            window.pop_front();
        out[i] = v[window.front()];
    }
    return out;
}

} // namespace

void limit(std::vector<float>& interleaved, float ceiling, float releaseSeconds)
{
    const size_t frames = interleaved.size() / 2;
    std::vector<float> wanted(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float peak = std::max(std::abs(interleaved[2 * i]), std::abs(interleaved[2 * i + 1]));
        wanted[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // Every frame of the averaging window around a peak has already seen that peak's gain in its
    // minimum, so the average can never rise above what the peak needs: no overshoot.
    const size_t radius = static_cast<size_t>(0.0015f * kRate);
    const std::vector<float> floor = slidingMin(wanted, radius);
    const float releaseK = decayCoef(releaseSeconds);
    double sum = 0.0;
    for (size_t i = 0; i < std::min(frames, radius); ++i)
        sum += floor[i];
    float gain = 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        if (i + radius < frames)
            sum += floor[i + radius];
        if (i > radius)
            sum -= floor[i - radius - 1];
        const size_t lo = i > radius ? i - radius : 0;
        const size_t hi = std::min(frames - 1, i + radius);
        const float smooth = static_cast<float>(sum / static_cast<double>(hi - lo + 1));
        gain = std::min(smooth, 1.0f - (1.0f - gain) * releaseK);
        interleaved[2 * i] *= gain;
        interleaved[2 * i + 1] *= gain;
    }
}

} // namespace tools::music
