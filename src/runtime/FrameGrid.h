// The frames of a whole run at a fixed step: frame k shows beat k × step, counted from the song's
// start. A capture, a reference frame or a review frame that starts somewhere in the middle uses
// the same grid, so it can bring the parts' history to where that whole run would have it.
// Every time comes from beat(), so two runs that name the same frame compute the same float.
#pragma once

#include <cstdint>

struct FrameGrid {
    double step = 1.0 / 60.0;    // beats from one frame to the next
    double seconds = 1.0 / 60.0; // the frame time a run passes each frame (effects age by it)

    // The grid of a frame rate over a tempo; a rate or tempo that is not positive gives a step
    // of one beat rather than a grid that never advances (and a rate that is not positive
    // frames of a second).
    static FrameGrid fromRate(double framesPerSecond, double beatsPerSecond);

    float beat(int64_t frame) const { return static_cast<float>(static_cast<double>(frame) * step); }
    // The frame whose beat lies nearest to beat (frame 0 for beats before the start).
    int64_t nearest(float beat) const;
    // The first frame whose beat is at or after beat, by the floats beat() answers.
    int64_t firstAtOrAfter(float beat) const;
};
