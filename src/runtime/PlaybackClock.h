// The song position as the picture sees it. The audio device asks for a buffer at a time, so the
// position it reports moves in buffer-sized steps; between two requests the clock runs on with
// the monotonic counter, never past the end of the buffer last handed over (audio not yet given
// to the device cannot be playing) and never backwards (a frame must not show an earlier beat
// than the one before it). Only a seek moves it back.
#pragma once

#include <cstdint>

class PlaybackClock {
public:
    explicit PlaybackClock(double bytesPerSecond = 176400.0) : bytesPerSecond(bytesPerSecond) {}

    // The device took `bytes` of audio starting at byte `position`, at counter value `counter`.
    void onBuffer(uint64_t position, uint64_t bytes, uint64_t counter, uint64_t counterFrequency);
    // A seek: the next read may go back.
    void reset(uint64_t position);
    // The interpolated position at counter value `now`, in bytes.
    uint64_t read(uint64_t now);

private:
    double bytesPerSecond;
    uint64_t bufferPosition = 0;
    uint64_t bufferBytes = 0;
    uint64_t bufferCounter = 0;
    uint64_t frequency = 1;
    bool haveBuffer = false;
    uint64_t lastRead = 0;
};
