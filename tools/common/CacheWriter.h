// CacheWriter: the per-scene tuning caches ("<scene>.dat", gzip): tagged parameter blocks chained
// in the order the scenes read them -- the "BLIT" block with its six effect blocks, stored
// envelopes ("ENVL", written by Envelope::write itself), raw floats. Defaults are the engine's
// construction values, so a scene only states what it tunes.
#pragma once

#include "core/Object.h"
#include "core/Stream.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class Envelope;

struct SSAOBlock {
    float nearPlane = 1.0f, farPlane = 1024.0f, radius = 0.2f, attBias = 0, attScale = 1.0f,
          attPower = 1.0f, giScale = 1.0f, depthScale = 1.0f;
};
struct GlowBlock {
    float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
};
struct RadialBlurBlock {
    float color[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    float origin[2] = {0.5f, 0.5f};
    float radialParams[2] = {0, 1.0f};
};
struct LightStreaksBlock {
    float color[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    float directions[2][2] = {{1, 1}, {-1, 1}};
    float weights[2][4] = {{0.25f, 0.1875f, 0.125f, 0.06f}, {0.25f, 0.1875f, 0.125f, 0.06f}};
};

// The blit engine's stored fields and its effects' blocks (blur and motion blur store none).
struct BlitBlock {
    enum Flag { Glow = 1, LightStreaks = 2, DepthOfField = 4, MotionBlur = 5, RadialBlur = 6 };
    float lutFade = 0;
    float distortParams[4] = {0, 0, 0, 0};
    float dofParams[4] = {1.0f, 1.0f, 2.0f, 0};
    float gammaParams[2] = {1, 1};
    float noiseParams[3] = {0, 0, 0};
    uint8_t flags[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t passCounts[7] = {4, 1, 1, 1, 1, 1, 1};
    SSAOBlock ssao;
    GlowBlock glow;
    RadialBlurBlock radialBlur;
    LightStreaksBlock lightStreaks;
};

void writeBlitBlock(OutputStream& out, const BlitBlock& blit);

// A key of a tuning envelope: the scenes evaluate these at their own time, in beats, so unlike
// scene-file keys they are written as they are. Shapes as Envelope's (4 stepped: a cut).
struct TuningKey {
    float beat;
    float value;
    int32_t shape = 3; // linear
};
// An envelope from keys in any order, with its behaviours before the first and after the last.
Ref<Envelope> tuningEnvelope(std::initializer_list<TuningKey> keys, int32_t pre = 1,
                             int32_t post = 1);

class CacheWriter {
public:
    CacheWriter& blit(const BlitBlock& block);
    CacheWriter& envelope(const Envelope& envelope);
    CacheWriter& floats(std::initializer_list<float> values);
    // Always gzip: the scenes open their caches through the gzip reader.
    bool save(const std::string& path) const { return out.save(path, true); }

    OutputStream out;
};
