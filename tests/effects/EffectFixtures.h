// Small fixtures the effect tests share: envelopes built from (time, value) keys.
#pragma once

#include "scene/Envelope.h"

#include <initializer_list>
#include <utility>

// Linear keys; one key makes a constant.
inline Ref<Envelope> keyedEnvelope(std::initializer_list<std::pair<float, float>> keys)
{
    Ref<Envelope> envelope(new Envelope);
    for (const auto& k : keys) {
        EnvelopeKey* key = new EnvelopeKey;
        key->time = k.first;
        key->value = k.second;
        key->shape = Envelope::ShapeLinear;
        envelope->addKey(key);
    }
    return envelope;
}
