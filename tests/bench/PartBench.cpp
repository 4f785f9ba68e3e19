// Frame time of each part of the table on the built content, split by GPU timer queries into
// the G-buffer pass, the light pass, the overlay and each post pass, over beats that cover its
// cameras and effects, at 640x360 and 1280x720. "wall_ms" is the whole frame on the CPU clock,
// update and scene walk included; "update_ms" the part's update alone (its animation, and its
// effects' CPU work such as a rewritten extrusion or field). Figures only:
// korvex_bench --benchmark_filter=PartFrame.
#include "BenchWorld.h"
#include "PassTimer.h"

#include "parts/PartTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The beats each part is timed over, by scene name: its cameras and its effects.
const std::vector<float>& timedBeats(const std::string& sceneName)
{
    static const std::vector<float> intro = {5.0f,  20.0f, 30.0f, 36.0f, 50.0f,
                                             63.9f, 64.0f, 72.0f, 80.0f, 99.0f};
    static const std::vector<float> meta = {100.0f, 104.0f, 110.0f, 116.0f, 120.0f,
                                            126.0f, 130.0f, 136.0f, 140.0f, 147.9f};
    // Each wave growing, the bursts, the cubes (188, 205, 210) and wave 3 on the parent.
    static const std::vector<float> clock = {150.0f, 165.0f, 179.9f, 181.0f, 188.25f,
                                             190.0f, 196.5f, 200.0f, 205.0f, 210.0f};
    // The walk through its shots, trails on and off, the robot in cubes.
    static const std::vector<float> robot = {218.0f, 222.0f, 226.0f, 230.0f, 234.0f,
                                             238.0f, 242.0f, 246.0f, 250.0f, 252.0f};
    if (sceneName == "intro")
        return intro;
    if (sceneName == "clockscene")
        return clock;
    return sceneName == "roboylscene" ? robot : meta;
}

void PartFrame(benchmark::State& state)
{
    const PartRow& row = partTable()[size_t(state.range(0))];
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    state.SetLabel(row.name);
    BenchWorld world;
    if (!world.loadBuiltContent(width, height)) {
        state.SkipWithError("needs a display with OpenGL and the built content (build/data)");
        return;
    }
    Ref<Device> device = new Device();
    Ref<DemoScene> part = row.create();
    if (!part->initiate() || !part->blitEngine) {
        state.SkipWithError("the part did not initiate");
        return;
    }
    PassTimer timer;
    part->blitEngine->passObserver = &timer;

    const std::vector<float>& beats = timedBeats(row.sceneName);
    std::map<std::string, double> totals;
    double wall = 0.0, updates = 0.0;
    size_t next = 0;
    auto frame = [&]() {
        const float beat = beats[next++ % std::size(beats)];
        const auto start = std::chrono::steady_clock::now();
        device->resetDevice();
        part->update(beat, 0.1f);
        updates += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        part->render(device.get(), beat, 0.1f);
        const double gpu = timer.collect(totals);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return gpu;
    };
    // One untimed round: llvmpipe compiles its state variants on first use.
    for (size_t i = 0; i < std::size(beats); ++i)
        frame();
    totals.clear();
    wall = updates = 0.0;
    for (auto _ : state)
        state.SetIterationTime(frame());
    const double frames = static_cast<double>(state.iterations());
    for (const auto& [name, seconds] : totals)
        state.counters[name + "_ms"] = seconds / frames * 1e3;
    state.counters["wall_ms"] = wall / frames * 1e3;
    state.counters["update_ms"] = updates / frames * 1e3; // CPU: the scene's update alone
    part->blitEngine->passObserver = nullptr;
    part->terminate();
}

void everyPart(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t row = 0; row < int64_t(partTable().size()); ++row)
        for (const auto& size : {std::pair<int64_t, int64_t>{640, 360}, {1280, 720}})
            benchmark->Args({row, size.first, size.second});
}

} // namespace

BENCHMARK(PartFrame)
    ->Apply(everyPart)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
