// CPU time per frame of each effect's per-frame rewrite at the sizes the scenes use: the
// intro's worm (16 sides, 96 rings), a clock wave of four tubes (9-point profile, 12 rings a
// unit), the robot's tentacles (four strands of 64 points) and a robot trail (128 records).
// EffectsFrame is the whole step a scene takes (the CPU work plus the write-only map and unmap
// on the current driver); EffectsWrite the same CPU work into plain memory. Figures only: run
// korvex_bench --benchmark_filter=Effects on a display.
#include "effects/EffectRewrites.h"
#include "BenchWorld.h"

#include <benchmark/benchmark.h>

namespace {

// One frame at 60 frames a second is about 0.035 beats at 125 beats a minute.
const float frameBeats = 125.0f / 60.0f / 60.0f;

effectrewrites::Rewrite makeRewrite(int which)
{
    switch (which) {
    case 0: return effectrewrites::worm();
    case 1: return effectrewrites::extrusion();
    case 2: return effectrewrites::flagellum();
    default: return effectrewrites::trail();
    }
}

// state.range(0) picks the rewrite; `toBuffer` runs the scene's whole frame, else the CPU write.
void run(benchmark::State& state, bool toBuffer)
{
    BenchWorld world; // the effects create their meshes at set-up, with or without uploading
    if (!world.context) {
        state.SkipWithError("no GL context (run on a display)");
        return;
    }
    const effectrewrites::Rewrite rewrite = makeRewrite(int(state.range(0)));
    const auto& step = toBuffer ? rewrite.frame : rewrite.write;
    float time = 8.0f;
    step(time); // the first frame may still size scratch storage
    for (auto _ : state) {
        time += frameBeats;
        step(time);
        benchmark::ClobberMemory();
    }
    glFinish();
    state.SetLabel(rewrite.name);
}

void EffectsFrame(benchmark::State& state) { run(state, true); }
void EffectsWrite(benchmark::State& state) { run(state, false); }

void everyRewrite(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("rewrite");
    for (int which = 0; which < 4; ++which)
        benchmark->Arg(which);
}

BENCHMARK(EffectsFrame)->Apply(everyRewrite);
BENCHMARK(EffectsWrite)->Apply(everyRewrite);

} // namespace
