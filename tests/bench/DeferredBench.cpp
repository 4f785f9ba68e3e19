// Frame time of the deferred test scene (a floor, shapes, one light of every kind) on the
// current driver, split by GPU timer queries into the G-buffer pass, the light pass and each
// post pass of the blit engine, for each post configuration at 640x360 and 1280x720. Figures
// only: run korvex_bench --benchmark_filter=Deferred on a display.
#include "../deferred/DeferredWorld.h"
#include "../post/PostLook.h"
#include "BenchWorld.h"

#include "Log.h"
#include "parts/GeneratedTextures.h"
#include "post/BlitEngine.h"
#include "rend/Query.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// One elapsed-time query per pass name, reused frame after frame; read after the frame.
struct PassTimer : BlitEngine::PassObserver {
    void beginPass(const char* name) override
    {
        Ref<Query>& query = queries[name];
        if (!query) {
            query = new Query(4);
            query->create();
        }
        order.push_back(name);
        query->begin();
        open = query.get();
    }
    void endPass() override { open->end(); }
    // Seconds of each pass this frame, added to totals; read as 64 bits (Query::getResult reads
    // 32, which clamps at 4.3 s). Waiting for the results ends the frame on the GPU too.
    double collect(std::map<std::string, double>& totals)
    {
        double sum = 0;
        for (const std::string& name : order) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(queries[name]->name, GL_QUERY_RESULT, &ns);
            totals[name] += static_cast<double>(ns) * 1e-9;
            sum += static_cast<double>(ns) * 1e-9;
        }
        order.clear();
        return sum;
    }

    std::map<std::string, Ref<Query>> queries;
    std::vector<std::string> order;
    Query* open = nullptr;
};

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
        timer.beginPass("gbuffer");
        scene->renderGBuffer(device.get());
        timer.endPass();
        timer.beginPass("lights");
        scene->renderLights(device.get(), 0.0f);
        timer.endPass();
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
