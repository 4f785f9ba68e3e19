// CacheWriter: block layouts field by field. After "BLIT" the effect blocks follow in the blit
// engine's slot order (0 blur, 1 glow, 2 light streaks, 4 SSAO, 5 motion blur, 6 radial blur),
// which is not the order the effects are set up in.
#include "CacheWriter.h"

#include "scene/Envelope.h"

namespace {

void writeFloats(OutputStream& out, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        out.writeFloat(values[i]);
}

} // namespace

void writeBlitBlock(OutputStream& out, const BlitBlock& b)
{
    out.writeTag("BLIT");
    out.writeFloat(b.lutFade);
    writeFloats(out, b.distortParams, 4);
    writeFloats(out, b.dofParams, 4);
    writeFloats(out, b.gammaParams, 2);
    writeFloats(out, b.noiseParams, 3);
    out.write(b.flags, 7);
    for (int32_t count : b.passCounts)
        out.writeInt32(count);

    out.writeTag("BLUR");
    out.writeTag("GLOW");
    writeFloats(out, b.glow.color, 4);
    out.writeTag("LSTK");
    writeFloats(out, b.lightStreaks.color, 4);
    writeFloats(out, &b.lightStreaks.directions[0][0], 4);
    writeFloats(out, &b.lightStreaks.weights[0][0], 8);
    out.writeTag("SSAO");
    const SSAOBlock& s = b.ssao;
    for (float v : {s.nearPlane, s.farPlane, s.radius, s.attBias, s.attScale, s.attPower, s.giScale,
                    s.depthScale})
        out.writeFloat(v);
    out.writeTag("MOTB");
    out.writeTag("RADB");
    writeFloats(out, b.radialBlur.color, 4);
    writeFloats(out, b.radialBlur.origin, 2);
    writeFloats(out, b.radialBlur.radialParams, 2);
}

Ref<Envelope> tuningEnvelope(std::initializer_list<TuningKey> keys, int32_t pre, int32_t post)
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

CacheWriter& CacheWriter::blit(const BlitBlock& block)
{
    writeBlitBlock(out, block);
    return *this;
}

CacheWriter& CacheWriter::envelope(const Envelope& envelope)
{
    envelope.write(out);
    return *this;
}

CacheWriter& CacheWriter::floats(std::initializer_list<float> values)
{
    for (float v : values)
        out.writeFloat(v);
    return *this;
}
