// CacheWriter: the preamble through the engine's record, the part's blocks after it.
#include "CacheWriter.h"

#include "scene/Envelope.h"

namespace tools {

Ref<BlitEngine> tuningBlitEngine()
{
    Ref<BlitEngine> engine = new BlitEngine();
    engine->addStandIns();
    return engine;
}

Ref<Envelope> tuningEnvelope(const std::vector<TuningKey>& keys, int32_t pre, int32_t post)
{
    Ref<Envelope> envelope = new Envelope();
    for (const TuningKey& k : keys) {
        EnvelopeKey* key = new EnvelopeKey();
        key->time = k.beat;
        key->value = k.value;
        key->shape = k.shape;
        envelope->addKey(key);
    }
    envelope->preBehavior = pre;
    envelope->postBehavior = post;
    return envelope;
}

CacheWriter& CacheWriter::preamble(const CachePreamble& preamble)
{
    // The write runs before the `&&`, so later blocks are still written after a failure, while
    // `complete` stays false and save refuses.
    complete = preamble.write(out) && complete;
    return *this;
}

CacheWriter& CacheWriter::envelope(const Envelope& envelope)
{
    complete = envelope.write(out) && complete;
    return *this;
}

CacheWriter& CacheWriter::floats(std::initializer_list<float> values)
{
    // Floats are written without a tag and without affecting `complete`.
    for (float v : values)
        out.writeFloat(v);
    return *this;
}

} // namespace tools
