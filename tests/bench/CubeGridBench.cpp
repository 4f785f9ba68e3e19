// The cube grid's frame cost over metaball frames, the synthetic ones of MetaFrames.h and the
// metaball part's own (every frame of a 60-a-second run over its span, as the part adds its
// balls): the field (decay and every ball) and the polygoniser, CubeGrid against the plain
// transcription of CubeGridReference.h in the same run, as median and busiest frame (each
// frame's best of five replays) and their ratio. Then map plus unmap of the vertex buffer alone on the current driver for a small, the
// busiest and a very large surface. Figures only: run korvex_bench --benchmark_filter=CubeGrid
// on a display.
#include "BenchWorld.h"
#include "MetaFrames.h"
#include "effects/CubeGridReference.h"
#include "parts/MetaScene.h"
#include "parts/PartTable.h"
#include "runtime/FrameGrid.h"
#include "runtime/Song.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const float gridSize = 16.0f, iso = 1.0f;
// More than the 5 triangles a cube of every cube: the capacity never ends a surface here.
const int32_t outputVertices = 56 * 56 * 56 * 15 + 4;

struct FrameTimes {
    std::vector<double> field, surface; // ms per frame, the best replay
    int32_t mostVertices = 0;

    void keep(size_t f, double fieldMs, double surfaceMs)
    {
        if (field.size() <= f) {
            field.push_back(fieldMs);
            surface.push_back(surfaceMs);
            return;
        }
        field[f] = std::min(field[f], fieldMs);
        surface[f] = std::min(surface[f], surfaceMs);
    }
    std::vector<double> totals() const
    {
        std::vector<double> t(field.size());
        for (size_t f = 0; f < t.size(); ++f)
            t[f] = field[f] + surface[f];
        std::sort(t.begin(), t.end());
        return t;
    }
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

template <class Grid>
void replay(Grid& grid, const std::vector<MetaFrame>& frames, float* out, FrameTimes& times)
{
    for (size_t f = 0; f < frames.size(); ++f) {
        const Clock::time_point start = Clock::now();
        grid.scale(frames[f].decay);
        for (const MetaBall& b : frames[f].balls)
            grid.addBall(b.centre, b.strength, b.radius);
        const double field = millisecondsSince(start);
        const Clock::time_point polygonising = Clock::now();
        const int32_t vertices = grid.polygonise(iso, out, outputVertices);
        benchmark::DoNotOptimize(out[0]);
        times.keep(f, field, millisecondsSince(polygonising));
        times.mostVertices = std::max(times.mostVertices, vertices);
    }
}

// CubeGrid under the reference's names, so one replay serves both.
struct FastGrid {
    FastGrid() { grid.layout(gridSize); }
    void scale(float f) { grid.scale(f); }
    void addBall(const Vec3& c, float s, float r) { grid.addBall(c, s, r); }
    int32_t polygonise(float level, float* out, int32_t capacity)
    {
        return grid.polygoniseInto(level, out, capacity);
    }
    CubeGrid grid;
};

// The metaball part initiated on the built content, its frames over its span recorded as the
// decay and the balls it adds. Empty without a display or the content.
std::vector<MetaFrame> partFrames()
{
    std::vector<MetaFrame> frames;
    BenchWorld world;
    SongSettings song;
    Ref<MetaScene> part = new MetaScene();
    if (!world.loadBuiltContent(320, 180, &song) || !song.song || !part->initiate())
        return frames;
    const PartRow* row = nullptr;
    for (const PartRow& r : partTable())
        if (std::string(r.sceneName) == part->sceneName)
            row = &r;
    if (!row)
        return frames;
    const FrameGrid grid = FrameGrid::fromRate(60.0, song.song->beatsPerMillisecond * 1000.0);
    std::vector<MetaScene::Ball> balls(256);
    for (int64_t f = grid.firstAtOrAfter(row->start); grid.beat(f) < row->end; ++f) {
        const float t = grid.beat(f);
        MetaFrame frame;
        frame.decay = part->decay->evaluate(t);
        const int32_t count = std::min(part->frameBalls(t, balls.data(), 256), 256);
        for (int32_t i = 0; i < count; ++i)
            frame.balls.push_back({balls[i].centre, balls[i].strength, balls[i].radius});
        frames.push_back(frame);
    }
    part->terminate();
    return frames;
}

// Arg 0: the synthetic frames; 1: the metaball part's.
void CubeGridFrames(benchmark::State& state)
{
    const std::vector<MetaFrame> frames = state.range(0) == 0 ? metaFrames() : partFrames();
    if (frames.empty()) {
        state.SkipWithError("the part's frames need a display and the built content");
        return;
    }
    state.SetLabel(state.range(0) == 0 ? "synthetic" : "metaball part");
    // Written, never read whole: only the pages a surface reaches become resident.
    std::unique_ptr<float[]> out(new float[size_t(outputVertices) * 6]);
    FrameTimes fast, plain;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        FastGrid grid;
        replay(grid, frames, out.get(), fast);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        cubegridreference::ReferenceGrid reference(gridSize);
        replay(reference, frames, out.get(), plain);
    }
    const std::vector<double> mine = fast.totals(), theirs = plain.totals();
    state.counters["median_ms"] = FrameTimes::median(mine);
    state.counters["worst_ms"] = mine.back();
    state.counters["field_median_ms"] = FrameTimes::median(fast.field);
    state.counters["field_worst_ms"] = *std::max_element(fast.field.begin(), fast.field.end());
    state.counters["surface_median_ms"] = FrameTimes::median(fast.surface);
    state.counters["surface_worst_ms"] = *std::max_element(fast.surface.begin(), fast.surface.end());
    state.counters["ref_median_ms"] = FrameTimes::median(theirs);
    state.counters["ref_worst_ms"] = theirs.back();
    state.counters["ratio_median"] = FrameTimes::median(theirs) / FrameTimes::median(mine);
    state.counters["ratio_worst"] = theirs.back() / mine.back();
    state.counters["most_vertices"] = fast.mostVertices;
    state.counters["frames"] = double(frames.size());
}

// The field of state.range(0): 0 one ball, 1 the busiest of the given frames (the metaball part's
// when they could be recorded), 2 a grid full of small balls (about 660,000 vertices, 16 MB).
void fillField(CubeGrid& grid, int64_t which, const std::vector<MetaFrame>& frames)
{
    grid.scale(0.0f);
    if (which == 0) {
        grid.addBall(Vec3(0.5f, 0.0f, -0.5f), 2.0f, 3.0f);
        return;
    }
    if (which == 2) {
        Rng rng(3u);
        for (int b = 0; b < 6000; ++b)
            grid.addBall(Vec3(7.8f * rng.next(), 7.8f * rng.next(), 7.8f * rng.next()), 2.0f, 0.8f);
        return;
    }
    std::unique_ptr<float[]> out(new float[size_t(outputVertices) * 6]);
    size_t busiest = 0;
    int32_t most = -1;
    for (size_t f = 0; f < frames.size(); ++f) {
        grid.scale(frames[f].decay);
        for (const MetaBall& b : frames[f].balls)
            grid.addBall(b.centre, b.strength, b.radius);
        const int32_t vertices = grid.polygoniseInto(iso, out.get(), outputVertices);
        if (vertices > most)
            most = vertices, busiest = f;
    }
    grid.scale(0.0f);
    for (size_t f = 0; f <= busiest; ++f) {
        grid.scale(frames[f].decay);
        for (const MetaBall& b : frames[f].balls)
            grid.addBall(b.centre, b.strength, b.radius);
    }
}

void CubeGridMap(benchmark::State& state)
{
    // Recorded before this world's context exists: the recording makes and ends its own.
    std::vector<MetaFrame> recorded;
    if (state.range(0) == 1)
        recorded = partFrames();
    if (recorded.empty())
        recorded = metaFrames();
    BenchWorld world;
    if (!world.context) {
        state.SkipWithError("no GL context (run on a display)");
        return;
    }
    Ref<CubeGrid> grid(new CubeGrid());
    if (!grid->create(gridSize)) {
        state.SkipWithError("the vertex buffer could not be made");
        return;
    }
    fillField(*grid, state.range(0), recorded);
    double mapMs = 0, unmapMs = 0;
    const auto frame = [&]() {
        const Clock::time_point start = Clock::now();
        grid->map();
        const double mapped = millisecondsSince(start);
        grid->polygonise(iso);
        const Clock::time_point unmapping = Clock::now();
        grid->unmap();
        const double unmapped = millisecondsSince(unmapping);
        mapMs += mapped;
        unmapMs += unmapped;
        return (mapped + unmapped) / 1e3;
    };
    frame(); // the driver's first map of the store
    mapMs = unmapMs = 0;
    for (auto _ : state)
        state.SetIterationTime(frame());
    glFinish();
    const double frames = double(state.iterations());
    state.counters["vertices"] = grid->vertexCount;
    state.counters["MB"] = double(grid->vertexCount) * CubeGrid::vertexBytes / 1e6;
    state.counters["map_ms"] = mapMs / frames;
    state.counters["unmap_ms"] = unmapMs / frames;
}

BENCHMARK(CubeGridFrames)->ArgName("frames")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CubeGridMap)
    ->ArgName("surface")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
