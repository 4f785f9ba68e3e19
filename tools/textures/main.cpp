// halcyon-textures: synthesises every image of the content set (texture sets, sprites, lookup
// tables, the skyline, the text screens, the cube map, the loading picture and the gradient).
//   halcyon-textures <data dir>    writes the files, one progress line per step, then the total
#include "Textures.h"

#include <chrono>
#include <cstdio>

namespace {

// One row of the run: the label printed on the progress line and the generator it times.
struct Step {
    const char* name;
    void (*make)(tools::tex::Output&);
};

// The table order is the run order. The labels only appear in the log and need not match the file
// names.
const Step steps[] = {
    {"gy008 (paving setts)", tools::tex::gy008},
    {"medieval16 (timber framing)", tools::tex::medieval16},
    {"medieval19 (stone wall)", tools::tex::medieval19},
    {"medieval21 (roof tiles)", tools::tex::medieval21},
    {"medieval22 (plaster)", tools::tex::medieval22},
    {"con006 (concrete and steel)", tools::tex::con006},
    {"windows", tools::tex::windows},
    {"crate", tools::tex::crate},
    {"detail01", tools::tex::detail01},
    {"detail02", tools::tex::detail02},
    {"flat fills", tools::tex::flats},
    {"pointlight", tools::tex::pointlight},
    {"noise", tools::tex::noise},
    {"color_map", tools::tex::colorMap},
    {"stars_color_lut", tools::tex::starsColorLut},
    {"decaylut", tools::tex::decayLut},
    {"cubemaps/viruslight", tools::tex::viruslight},
    {"hos_gradient", tools::tex::hosGradient},
    {"skyline", tools::tex::skyline},
    {"credits", tools::tex::credits},
    {"endtext", tools::tex::endtext},
    {"loading picture", tools::tex::loading},
    {"setup picture", tools::tex::setupPicture},
};

// Uses steady_clock, so the step times are not thrown off if the wall clock is changed during a
// run.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, so it stays distinct from 1, which means at least one write
    // failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data dir>\n", argv[0]);
        return 2;
    }
    tools::tex::Output out(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    // Counted from the array itself, so adding or removing a row in the table needs no other
    // change.
    const int count = int(sizeof(steps) / sizeof(steps[0]));
    for (int i = 0; i < count; ++i) {
        const auto stepStart = std::chrono::steady_clock::now();
        // Every step shares the one Output and runs even after an earlier write fails. Failures
        // only decide the exit status at the end.
        steps[i].make(out);
        std::printf("[textures %2d/%d] %-30s %6.2f s\n", i + 1, count, steps[i].name,
                    secondsSince(stepStart));
        // Flushed after each step so the progress lines appear as they happen, even when stdout
        // goes to a pipe.
        std::fflush(stdout);
    }
    std::printf("textures: %d files in %.2f s\n", out.filesWritten(), secondsSince(start));
    return out.ok() ? 0 : 1;
}
