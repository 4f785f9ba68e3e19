// FrameGrid: rounding is settled against beat()'s own floats, so a part that starts exactly on a
// frame's beat counts that frame whichever way the division rounds.
#include "runtime/FrameGrid.h"

#include <cmath>

FrameGrid FrameGrid::fromRate(double framesPerSecond, double beatsPerSecond)
{
    FrameGrid grid;
    const bool valid = framesPerSecond > 0.0 && beatsPerSecond > 0.0;
    grid.step = valid ? beatsPerSecond / framesPerSecond : 1.0;
    grid.seconds = framesPerSecond > 0.0 ? 1.0 / framesPerSecond : 1.0;
    return grid;
}

int64_t FrameGrid::nearest(float time) const
{
    const double frame = std::round(static_cast<double>(time) / step);
    // NaN and beats before the start both land on the first frame.
    if (!(frame > 0.0))
        return 0;
    return frame < 9.0e15 ? static_cast<int64_t>(frame) : static_cast<int64_t>(9.0e15);
}

int64_t FrameGrid::firstAtOrAfter(float time) const
{
    // The nearest frame is off by one at most; the bounds keep a beat beyond the grid's reach
    // (or NaN) from looping.
    int64_t frame = nearest(time);
    for (int i = 0; i < 2 && frame > 0 && beat(frame - 1) >= time; ++i)
        --frame;
    for (int i = 0; i < 2 && beat(frame) < time; ++i)
        ++frame;
    return frame;
}
