// Cost of one envelope evaluation: TCB keys (tangents from neighbours) and 2-D Bezier keys (a
// bisection per call), over key counts that bracket what scene files hold. Times sweep the whole
// key range, so the linear segment search is part of the figure.
#include "scene/Envelope.h"

#include <benchmark/benchmark.h>

namespace {

Ref<Envelope> makeEnvelope(int32_t shape, int keyCount)
{
    Ref<Envelope> envelope(new Envelope);
    for (int i = 0; i < keyCount; ++i) {
        EnvelopeKey* key = new EnvelopeKey;
        key->time = static_cast<float>(i);
        key->value = static_cast<float>((i * 7) % 5);
        key->shape = shape;
        key->tension = 0.1f;
        key->continuity = -0.2f;
        key->bias = 0.3f;
        key->param[0] = -0.3f; // incoming handle: time, value
        key->param[1] = 0.5f;
        key->param[2] = 0.3f; // outgoing handle: time, value
        key->param[3] = -0.5f;
        envelope->addKey(key);
    }
    envelope->postBehavior = Envelope::BehaviorRepeat;
    return envelope;
}

void evaluateSweep(benchmark::State& state, int32_t shape)
{
    const int keyCount = static_cast<int>(state.range(0));
    Ref<Envelope> envelope = makeEnvelope(shape, keyCount);
    const float step = 0.0137f; // not a divisor of 1: times fall between keys, seldom on one
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(envelope->evaluate(t));
        t += step;
        if (t >= keyCount - 1)
            t = 0;
    }
}

void EnvelopeEvaluateTCB(benchmark::State& state) { evaluateSweep(state, Envelope::ShapeTCB); }
void EnvelopeEvaluateBezier2D(benchmark::State& state) { evaluateSweep(state, Envelope::ShapeBezier2D); }

} // namespace

BENCHMARK(EnvelopeEvaluateTCB)->Arg(4)->Arg(32)->Arg(256);
BENCHMARK(EnvelopeEvaluateBezier2D)->Arg(4)->Arg(32)->Arg(256);
