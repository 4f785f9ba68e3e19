// Frame time of the deferred test scene (a floor, shapes, one light of every kind) on the
// current driver, split by GPU timer queries into the G-buffer pass, the light pass, the overlay
// and each post pass of the blit engine, for each post configuration at 640x360 and 1280x720. Figures
// only: run korvex_bench --benchmark_filter=Deferred on a display.
#include "deferred/DeferredWorld.h"
#include "post/PostLook.h"
#include "BenchWorld.h"
#include "PassTimer.h"

#include "core/Log.h"
#include "parts/GeneratedTextures.h"
#include "post/BlitEngine.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

void DeferredFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto& configuration = postworld::configurations[state.range(2)];
    state.SetLabel(configuration.name);
    BenchWorld world;
    if (!world.context || !deferredworld::loadContent(BenchWorld::builtData(), width, height, true)
        || !createGeneratedTextures(BenchWorld::builtData())) {
        state.SkipWithError("needs a display with OpenGL and the built content (build/data)");
        return;
    }
    Ref<Device> device = new Device();
    Ref<deferredworld::TestScene> scene = new deferredworld::TestScene();
    if (!deferredworld::buildTestScene(*scene) || !scene->initiate()) {
        state.SkipWithError("the test scene did not initiate");
        return;
    }
    Ref<BlitEngine> blit = new BlitEngine();
    if (!blit->setup("hos_gradient", width, height)) {
        state.SkipWithError("the blit engine did not set up");
        scene->terminate();
        return;
    }
    postworld::partLook(*blit, 0.02f, 14.0f, 3.0f, 12.0f);
    postworld::configure(*blit, configuration);
    scene->blitEngine = blit;
    PassTimer timer;
    blit->passObserver = &timer;

    std::map<std::string, double> totals;
    auto frame = [&]() {
        device->resetDevice();
        scene->update(0.0f, 0.0f);
        scene->prepareCamera(device.get(), 0.0f);
        scene->fillLightBuffer();
        scene->renderGBuffer(device.get());
        scene->renderLights(device.get(), 0.0f);
        blit->render(*device);
        return timer.collect(totals);
    };
    // The first frame is not timed: llvmpipe answers the first elapsed-time query of a context
    // with the time since some origin (hours), and the first frame compiles shader variants.
    frame();
    totals.clear();
    for (auto _ : state)
        state.SetIterationTime(frame());
    const double frames = static_cast<double>(state.iterations());
    for (const auto& [name, seconds] : totals)
        state.counters[name + "_ms"] = seconds / frames * 1e3;
    blit->passObserver = nullptr;
    scene->terminate();
}

void postArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const std::pair<int, int>& size : {std::pair<int, int>{640, 360}, std::pair<int, int>{1280, 720}})
        for (int c = 0; c < static_cast<int>(std::size(postworld::configurations)); ++c)
            benchmark->Args({size.first, size.second, c});
}

} // namespace

BENCHMARK(DeferredFrame)->Apply(postArguments)->UseManualTime()->Unit(benchmark::kMillisecond);
