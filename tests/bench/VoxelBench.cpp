// The voxel capture on the current driver: a grid of n x n unit squares (two triangles each,
// 256 cells a square at 16 cells per unit, the most one triangle may give is 256) captured
// through qlx/voxelscape, the query read back as the parts do. Time per capture and records
// captured per millisecond at about 10, 50 and 200 thousand records. Figures only: run
// korvex_bench --benchmark_filter=Voxel on a display.
#include "BenchWorld.h"
#include "effects/VoxelCapture.h"
#include "rend/Device.h"
#include "scene/Model.h"
#include "support/TrimmedContent.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void VoxelCaptureGrid(benchmark::State& state)
{
    BenchWorld world;
    if (!world.context
        || !loadTrimmedContent(
            BenchWorld::builtData(), 64, 64,
            [](const std::string& name) { return name == "qlx/voxelscape"; },
            [](const std::string&) { return false; }, [](const std::string&) { return false; })) {
        state.SkipWithError("no GL context or no content (run on a display after a build)");
        return;
    }
    const int n = int(state.range(0));
    std::vector<float> corners;
    std::vector<uint32_t> triangles;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            corners.insert(corners.end(), {float(x), 0.3f, float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    VoxelCapture capture;
    capture.program = programRegistry().find("qlx/voxelscape");
    Ref<VertexBuffer> vertices = new VertexBuffer();
    vertices->stride = 12;
    vertices->addAttribute(SemanticPosition, 0, 3);
    vertices->create();
    vertices->bind();
    vertices->bufferData(StaticDraw, corners.size() * sizeof(float), corners.data());
    vertices->unbind();
    Ref<IndexBuffer> indices = new IndexBuffer();
    indices->indexSize = 4;
    indices->create();
    indices->bind();
    indices->bufferData(StaticDraw, triangles.size() * sizeof(uint32_t), triangles.data());
    indices->unbind();
    capture.array = VertexArrayObjectBuilder::buildVertexArrayObject(
        capture.program.get(), vertices.get(), indices.get());
    if (!capture.program || !capture.array) {
        state.SkipWithError("qlx/voxelscape did not build");
        return;
    }
    capture.array->indexSize = 4;
    DrawRange range;
    range.indexCount = int32_t(triangles.size());
    range.highestVertex = int32_t(corners.size() / 3 - 1);
    range.primitive = PrimitiveTriangles;
    capture.sources.push_back(new SubModel(range));
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1};
    capture.setFrame(camera, 16.0f);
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
    scape = nullptr;
    capture = VoxelCapture();
    clearRegistries();
}

// 6, 14 and 28 squares a side: 9,216, 50,176 and 200,704 records.
BENCHMARK(VoxelCaptureGrid)->ArgName("squares")->Arg(6)->Arg(14)->Arg(28)->Unit(benchmark::kMillisecond);

} // namespace
