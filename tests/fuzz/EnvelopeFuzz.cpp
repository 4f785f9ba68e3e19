// Fuzz target: stored "ENVL" blocks read from arbitrary bytes (as many as follow each other),
// evaluated at and between their keys and far outside them, then written and read back to the
// same keys and behaviours.
#include "core/Stream.h"
#include "scene/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputStream in(std::vector<uint8_t>(data, data + size));
    Ref<Envelope> envelope = new Envelope();
    while (envelope->read(in)) {
    }

    const float fixed[] = {-1e6f, -10.0f, -0.5f, 0.0f, 0.25f, 1.0f, 2.5f, 10.0f, 1e6f};
    for (float t : fixed)
        envelope->evaluate(t);
    for (const EnvelopeKey* key = envelope->getFirstKey(); key; key = key->next) {
        envelope->evaluate(key->time);
        if (key->next)
            envelope->evaluate(key->time + (key->next->time - key->time) * 0.37f);
    }

    if (envelope->getKeyCount() > 0) {
        OutputStream out;
        envelope->write(out);
        InputStream back(out.data());
        Ref<Envelope> again = new Envelope();
        if (!again->read(back) || again->getKeyCount() != envelope->getKeyCount() || !back.atEnd())
            __builtin_trap(); // what write emits, read must take whole
        // ... and give back the same keys, bit for bit (a NaN stays the NaN it was).
        const EnvelopeKey* a = envelope->getFirstKey();
        const EnvelopeKey* b = again->getFirstKey();
        for (; a && b; a = a->next, b = b->next)
            if (!sameBits(a->value, b->value) || !sameBits(a->time, b->time) || a->shape != b->shape
                || !sameBits(a->tension, b->tension) || !sameBits(a->continuity, b->continuity)
                || !sameBits(a->bias, b->bias) || std::memcmp(a->param, b->param, sizeof(a->param)) != 0)
                __builtin_trap();
        if (a || b || again->preBehavior != envelope->preBehavior || again->postBehavior != envelope->postBehavior)
            __builtin_trap();
    }
    return 0;
}
