// PlaybackClock: interpolation between audio buffer requests.
#include "runtime/PlaybackClock.h"

#include <algorithm>

void PlaybackClock::onBuffer(uint64_t position, uint64_t bytes, uint64_t counter,
                             uint64_t counterFrequency)
{
    // A buffer that does not continue the previous one follows a seek or a loop jump: the
    // picture must follow the sound back.
    if (haveBuffer && position != bufferPosition + bufferBytes)
        lastRead = position;
    bufferPosition = position;
    bufferBytes = bytes;
    bufferCounter = counter;
    frequency = counterFrequency ? counterFrequency : 1;
    haveBuffer = true;
}

void PlaybackClock::reset(uint64_t position)
{
    haveBuffer = false;
    bufferPosition = position;
    bufferBytes = 0;
    lastRead = position;
}

uint64_t PlaybackClock::read(uint64_t now)
{
    uint64_t position = bufferPosition;
    if (haveBuffer && now > bufferCounter) {
        const double seconds = static_cast<double>(now - bufferCounter) / static_cast<double>(frequency);
        const double ahead = seconds * bytesPerSecond;
        const uint64_t step = ahead >= static_cast<double>(bufferBytes)
                                  ? bufferBytes
                                  : static_cast<uint64_t>(ahead) & ~uint64_t(3); // whole frames
        position += step;
    }
    // A request that arrives early reports less than we already showed; hold still until the
    // audio catches up rather than running the picture backwards.
    lastRead = std::max(lastRead, position);
    return lastRead;
}
