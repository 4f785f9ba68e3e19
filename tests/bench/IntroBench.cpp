// Frame time of the intro on the built content, split by GPU timer queries into the G-buffer
// pass, the light pass, the overlay and each post pass, over beats that cover its cameras, the
// trails and the rain, at 640x360 and 1280x720. "wall_ms" is the whole frame on the CPU clock,
// update and scene walk included. Figures only: korvex_bench --benchmark_filter=Intro.
#include "BenchWorld.h"
#include "PassTimer.h"

#include "runtime/ContentLoader.h"
#include "parts/GeneratedTextures.h"
#include "parts/Intro.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <map>
#include <string>

namespace {

void IntroFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    BenchWorld world;
    ContentContext context;
    context.screenWidth = width;
    context.screenHeight = height;
    SongSettings song;
    if (!world.context || symlink(BenchWorld::builtData().c_str(), "data") != 0
        || !loadContentFromXML("data/demo.xml", context, song) || !createGeneratedTextures("data/")) {
        state.SkipWithError("needs a display with OpenGL and the built content (build/data)");
        return;
    }
    Ref<Device> device = new Device();
    Ref<Intro> intro = new Intro();
    if (!intro->initiate() || !intro->blitEngine) {
        state.SkipWithError("the intro did not initiate");
        return;
    }
    PassTimer timer;
    intro->blitEngine->passObserver = &timer;

    const float beats[] = {5.0f, 20.0f, 30.0f, 36.0f, 50.0f, 63.9f, 64.0f, 72.0f, 80.0f, 99.0f};
    std::map<std::string, double> totals;
    double wall = 0.0;
    size_t next = 0;
    auto frame = [&]() {
        const float beat = beats[next++ % std::size(beats)];
        const auto start = std::chrono::steady_clock::now();
        device->resetDevice();
        intro->update(beat, 0.1f);
        intro->render(device.get(), beat, 0.1f);
        const double gpu = timer.collect(totals);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return gpu;
    };
    // One untimed round: llvmpipe compiles its state variants on first use.
    for (size_t i = 0; i < std::size(beats); ++i)
        frame();
    totals.clear();
    wall = 0.0;
    for (auto _ : state)
        state.SetIterationTime(frame());
    const double frames = static_cast<double>(state.iterations());
    for (const auto& [name, seconds] : totals)
        state.counters[name + "_ms"] = seconds / frames * 1e3;
    state.counters["wall_ms"] = wall / frames * 1e3;
    intro->blitEngine->passObserver = nullptr;
    intro->terminate();
}

} // namespace

BENCHMARK(IntroFrame)
    ->Args({640, 360})
    ->Args({1280, 720})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
