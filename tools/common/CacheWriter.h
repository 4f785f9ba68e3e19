// CacheWriter: the per-scene tuning caches ("<scene>.dat", gzip): the preamble every part's cache
// starts with (the engine's CachePreamble, so the "BLIT" block is the blit engine's own bytes),
// then the part's own blocks -- stored envelopes ("ENVL", written by Envelope::write itself) and
// raw floats -- chained in the order the part reads them. The blit engine a part tunes is the
// engine's, with every stored effect present (tuningBlitEngine), so a scene only states what it
// changes from the construction values.
#pragma once

#include "core/Object.h"
#include "core/Stream.h"
#include "post/CachePreamble.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class Envelope;

namespace tools {

// A blit engine for a cache: the engine's construction values, and an effect of its kind, never
// set up, in every stored slot, so each of them can be tuned. No GL context needed.
Ref<BlitEngine> tuningBlitEngine();
// The effect in a slot of such an engine, as its kind (GlowEngine for SlotGlow, ...).
template <typename Effect> Effect& storedEffect(BlitEngine& engine, BlitEngine::Slot slot)
{
    return dynamic_cast<Effect&>(*engine.effects[slot]);
}

// A key of a tuning envelope: the scenes evaluate these at their own time, in beats, so unlike
// scene-file keys they are written as they are. Shapes as Envelope's (4 stepped: a cut).
struct TuningKey {
    float beat;
    float value;
    int32_t shape = 3; // linear
};
// An envelope from keys in any order, with its behaviours before the first and after the last.
Ref<Envelope> tuningEnvelope(const std::vector<TuningKey>& keys, int32_t pre = 1,
                             int32_t post = 1);
inline Ref<Envelope> tuningEnvelope(std::initializer_list<TuningKey> keys, int32_t pre = 1,
                                    int32_t post = 1)
{
    return tuningEnvelope(std::vector<TuningKey>(keys), pre, post);
}

class CacheWriter {
public:
    // The common head; a preamble that cannot be written fails the save.
    CacheWriter& preamble(const CachePreamble& preamble);
    CacheWriter& envelope(const Envelope& envelope);
    CacheWriter& floats(std::initializer_list<float> values);
    // Always gzip: the scenes open their caches through the gzip reader.
    bool save(const std::string& path) const { return complete && out.save(path, true); }

    OutputStream out;
    bool complete = true;
};

} // namespace tools
