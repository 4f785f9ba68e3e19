// The voxel cubes on the current driver. A grid of n x n squares (two triangles each, 256 cells
// a square at 16 cells per square's side, the most one triangle may give is 256) captured
// through qlx/voxelscape, the query read back as the parts do: time per capture and records
// captured per millisecond at about 10, 50 and 200 thousand records. Then the same records
// drawn as crate cubes under qlx/vs_draw into the G-buffer of the deferred test scene at
// 640 x 360 and lit: capture, G-buffer and light time per frame. Figures only: run
// korvex_bench --benchmark_filter=Voxel on a display.
#include "BenchWorld.h"
#include "deferred/DeferredWorld.h"
#include "effects/InstancedVoxels.h"
#include "effects/VoxelCapture.h"
#include "effects/VoxelFixtures.h"
#include "rend/Device.h"
#include "scene/Model.h"
#include "support/TrimmedContent.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <set>
#include <vector>

namespace {

const float cellsPerSquare = 16.0f;

// What both benchmarks load: the deferred frame, the capture and cube programs, the cubes'
// textures and mesh.
bool loadVoxelContent(int width, int height)
{
    const std::set<std::string> textures = {"pointlight", "cubemaps/viruslight", "crate-diff",
                                            "crate-spec", "crate-dot3", "black", "detail02",
                                            "detail02-dot3"};
    return loadTrimmedContent(
        BenchWorld::builtData(), width, height,
        [](const std::string& name) {
            return name.rfind("deferred/", 0) == 0 || name == "qlx/voxelscape"
                || name == "qlx/vs_draw";
        },
        [&](const std::string& name) { return textures.count(name) > 0; },
        [](const std::string& name) { return name == "cubes"; });
}

// The grid as the capture's one source, squares of side `side` on the level y = 0.3 from the
// origin on; the frame set for 16 cells a square.
bool captureGrid(VoxelCapture& capture, int n, float side)
{
    std::vector<float> corners;
    std::vector<uint32_t> triangles;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            corners.insert(corners.end(), {float(x) * side, 0.3f, float(z) * side});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    capture.program = programRegistry().find("qlx/voxelscape");
    if (!setOnlySource(capture, corners, triangles))
        return false;
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1};
    capture.setFrame(camera, cellsPerSquare / side);
    return true;
}

void VoxelCaptureGrid(benchmark::State& state)
{
    BenchWorld world;
    VoxelCapture capture;
    if (!world.context || !loadVoxelContent(64, 64) || !captureGrid(capture, int(state.range(0)), 1.0f)) {
        state.SkipWithError("no GL context or no content (run on a display after a build)");
        return;
    }
    Ref<Node> cubes = new Group();
    Ref<Device> device = new Device();
    device->resetDevice();
    Ref<VoxelScape> scape = new VoxelScape();
    scape->create();
    capture.capture(device.get(), *scape, cubes.get(), 0.0f); // the driver compiles its variant
    int64_t records = 0;
    for (auto _ : state) {
        capture.capture(device.get(), *scape, cubes.get(), 0.0f);
        records += scape->pointCount;
    }
    state.counters["records"] = double(scape->pointCount);
    state.counters["records_per_ms"] =
        benchmark::Counter(double(records) / 1000.0, benchmark::Counter::kIsRate);
    device = nullptr;
    scape->release();
    capture = VoxelCapture();
}

// The grid spread over 10 x 10 m of the test scene's floor in front of its camera, captured and
// drawn as cubes every frame; each stage ends with glFinish so its wall time is its GPU time.
void VoxelCubesFrame(benchmark::State& state)
{
    const int width = 640, height = 360, n = int(state.range(0));
    BenchWorld world;
    VoxelCapture capture;
    Ref<deferredworld::TestScene> scene = new deferredworld::TestScene();
    if (!world.context || !loadVoxelContent(width, height) || !captureGrid(capture, n, 10.0f / float(n))
        || !deferredworld::buildTestScene(*scene)) {
        state.SkipWithError("no GL context or no content (run on a display after a build)");
        return;
    }
    Ref<VoxelScape> scape = new VoxelScape();
    scape->create();
    const float detailParams[2] = {4.0f, 0.6f};
    Program* cubeProgram = programRegistry().find("qlx/vs_draw");
    Ref<Material> material = buildVoxelCubeMaterial(cubeProgram, *scape, detailParams);
    Mesh* cubes = meshRegistry().find("cubes");
    if (!cubeProgram || !cubes) {
        state.SkipWithError("qlx/vs_draw or the cubes mesh did not load");
        return;
    }
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        material->program.get(), cubes->vertexBuffer.get(), cubes->indexBuffer.get());
    Ref<VAOModel> model = new VAOModel(array.get());
    setFirstChild(model.get(), new InstancedTechVoxels(cubes->bins[0], scape.get()));
    addChild(material.get(), model.get(), true);
    addChild(scene->built->root.get(), material.get(), true);
    // The grid's squares sit from the origin on: move the grid's source to the floor's middle.
    float* placed = capture.sources[0]->transform.worldMatrix;
    placed[3] = -5.0f;
    placed[11] = -5.0f;
    if (!scene->initiate()) {
        state.SkipWithError("the test scene did not initiate");
        return;
    }
    Ref<Device> device = new Device();
    using Clock = std::chrono::steady_clock;
    double captureSeconds = 0, gbufferSeconds = 0, lightSeconds = 0;
    const auto frame = [&]() {
        const Clock::time_point start = Clock::now();
        device->resetDevice();
        capture.capture(device.get(), *scape, material.get(), 0.0f);
        glFinish();
        const Clock::time_point captured = Clock::now();
        scene->update(0.0f, 0.0f);
        scene->prepareCamera(device.get(), 0.0f);
        scene->fillLightBuffer();
        scene->renderGBuffer(device.get());
        glFinish();
        const Clock::time_point drawn = Clock::now();
        scene->renderLights(device.get(), 0.0f);
        glFinish();
        const Clock::time_point lit = Clock::now();
        captureSeconds += std::chrono::duration<double>(captured - start).count();
        gbufferSeconds += std::chrono::duration<double>(drawn - captured).count();
        lightSeconds += std::chrono::duration<double>(lit - drawn).count();
        return std::chrono::duration<double>(lit - start).count();
    };
    frame(); // compiles the driver's variants
    captureSeconds = gbufferSeconds = lightSeconds = 0;
    for (auto _ : state)
        state.SetIterationTime(frame());
    const double frames = double(state.iterations());
    state.counters["cubes"] = double(scape->pointCount);
    state.counters["capture_ms"] = captureSeconds / frames * 1e3;
    state.counters["gbuffer_ms"] = gbufferSeconds / frames * 1e3;
    state.counters["lights_ms"] = lightSeconds / frames * 1e3;
    scene->terminate();
    scape->release();
    capture = VoxelCapture();
}

// 6, 14 and 28 squares a side: 9,216, 50,176 and 200,704 records.
BENCHMARK(VoxelCaptureGrid)->ArgName("squares")->Arg(6)->Arg(14)->Arg(28)->Unit(benchmark::kMillisecond);
BENCHMARK(VoxelCubesFrame)
    ->ArgName("squares")
    ->Arg(6)
    ->Arg(14)
    ->Arg(28)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
