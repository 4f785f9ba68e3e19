// The frame grid of a whole run: frames named by beat land on the same frame the run draws, and
// a part's first frame is the first whose own float time reaches the part's start.
#include "runtime/FrameGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FrameGridTest, FramesNearBeatsAndTheFirstFrameOfASpan)
{
    const FrameGrid grid = FrameGrid::fromRate(60.0, 125.0 / 60.0); // 125 beats a minute
    const float beats[] = {0.0f, 5.0f, 30.0f, 63.9f, 64.0f, 99.0f, 100.0f, 147.3f};
    for (float beat : beats) {
        SCOPED_TRACE(beat);
        const int64_t frame = grid.nearest(beat);
        EXPECT_LE(std::fabs(grid.beat(frame) - beat), grid.step / 2 + 1e-4);
        const int64_t first = grid.firstAtOrAfter(beat);
        EXPECT_GE(grid.beat(first), beat);
        if (first > 0) {
            EXPECT_LT(grid.beat(first - 1), beat);
        }
    }
    // A span that starts exactly on a frame's time counts that frame.
    EXPECT_EQ(grid.firstAtOrAfter(grid.beat(1234)), 1234);
}

TEST(FrameGridTest, OddRatesAndBeatsStayOnTheGrid)
{
    EXPECT_EQ(FrameGrid::fromRate(0.0, 2.0).step, 1.0);
    EXPECT_EQ(FrameGrid::fromRate(60.0, -1.0).step, 1.0);
    const FrameGrid grid = FrameGrid::fromRate(10.0, 2.0);
    EXPECT_EQ(grid.seconds, 0.1);
    EXPECT_EQ(FrameGrid::fromRate(50.0, 0.0).seconds, 0.02) << "the frame time needs no tempo";
    EXPECT_EQ(grid.nearest(-3.0f), 0);
    EXPECT_EQ(grid.nearest(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(grid.firstAtOrAfter(-3.0f), 0);
    // Beyond the grid's reach it answers at once rather than counting up to it.
    EXPECT_GE(grid.firstAtOrAfter(std::numeric_limits<float>::max()), 0);
    EXPECT_GE(grid.firstAtOrAfter(std::numeric_limits<float>::infinity()), 0);
}
