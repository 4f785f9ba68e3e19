// Frame time of the deferred test scene (a floor, shapes, one light of every kind) on the
// current driver, split by GPU timer queries into the G-buffer pass and the light pass, at
// 640x360 and 1280x720. Figures only: run korvex_bench --benchmark_filter=Deferred on a display.
#include "../deferred/DeferredWorld.h"

#include "Log.h"
#include "rend/Query.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {

// A hidden window with a 4.3 core context, in a scratch working directory (the content is
// linked in there, the log written there). Everything is torn down with it.
struct BenchWorld {
    BenchWorld()
    {
        char scratch[] = "/tmp/korvex-bench-XXXXXX";
        if (!mkdtemp(scratch) || chdir(scratch) != 0)
            return;
        directory = scratch;
        Log::instance()->open("log.txt");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        const struct { SDL_GLattr attribute; int value; } attributes[] = {
            {SDL_GL_CONTEXT_MAJOR_VERSION, 4}, {SDL_GL_CONTEXT_MINOR_VERSION, 3},
            {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
            {SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG},
        };
        for (const auto& a : attributes)
            SDL_GL_SetAttribute(a.attribute, a.value);
        window = SDL_CreateWindow("korvex bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        glewExperimental = GL_TRUE;
        if (context && glewInit() == GLEW_OK)
            while (glGetError() != GL_NO_ERROR) {
            }
        else
            context = nullptr;
    }
    ~BenchWorld()
    {
        clearRegistries();
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Log::destroy();
        if (!directory.empty())
            std::system(("rm -rf " + directory).c_str());
    }

    // The built content beside the benchmark: build/tests/bench/korvex_bench -> build/data.
    static std::string builtData()
    {
        char* base = SDL_GetBasePath();
        std::string path = std::string(base ? base : "./") + "../../data";
        SDL_free(base);
        return path;
    }

    std::string directory;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

void DeferredFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    BenchWorld world;
    if (!world.context || !deferredworld::loadContent(BenchWorld::builtData(), width, height)) {
        state.SkipWithError("needs a display with OpenGL and the built content (build/data)");
        return;
    }
    Ref<Device> device = new Device();
    Ref<deferredworld::TestScene> scene = new deferredworld::TestScene();
    if (!deferredworld::buildTestScene(*scene) || !scene->initiate()) {
        state.SkipWithError("the test scene did not initiate");
        return;
    }
    Ref<Query> gbufferTime = new Query(4), lightTime = new Query(4);
    gbufferTime->create();
    lightTime->create();
    // One frame: the G-buffer and light passes each bracketed by an elapsed-time query; waiting
    // for the results ends the frame on the GPU too. Read as 64 bits (Query::getResult reads
    // 32, which clamps at 4.3 s).
    auto frame = [&](double& gbuffer, double& lights) {
        device->resetDevice();
        scene->update(0.0f, 0.0f);
        scene->prepareCamera(device.get(), 0.0f);
        scene->fillLightBuffer();
        gbufferTime->begin();
        scene->renderGBuffer(device.get());
        gbufferTime->end();
        lightTime->begin();
        scene->renderLights(device.get(), 0.0f);
        lightTime->end();
        device->setFramebuffer(nullptr);
        GLuint64 gbufferNs = 0, lightNs = 0;
        glGetQueryObjectui64v(gbufferTime->name, GL_QUERY_RESULT, &gbufferNs);
        glGetQueryObjectui64v(lightTime->name, GL_QUERY_RESULT, &lightNs);
        gbuffer = static_cast<double>(gbufferNs) * 1e-9;
        lights = static_cast<double>(lightNs) * 1e-9;
    };
    // The first frame is not timed: llvmpipe answers the first elapsed-time query of a context
    // with the time since some origin (hours), and the first frame compiles shader variants.
    double gbuffer = 0, lights = 0, gbufferSum = 0, lightSum = 0;
    frame(gbuffer, lights);
    for (auto _ : state) {
        frame(gbuffer, lights);
        gbufferSum += gbuffer;
        lightSum += lights;
        state.SetIterationTime(gbuffer + lights);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["gbuffer_ms"] = gbufferSum / frames * 1e3;
    state.counters["lights_ms"] = lightSum / frames * 1e3;
    scene->terminate();
}

} // namespace

BENCHMARK(DeferredFrame)->Args({640, 360})->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);
