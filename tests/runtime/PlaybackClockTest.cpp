// The song clock between audio buffer requests: simulated request schedules, read every frame.
// It must never run backwards (except across a seek) and never stray more than one buffer from
// the position the listener really hears.
#include "runtime/PlaybackClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const double bytesPerSecond = 176400.0;
const uint64_t frequency = 1000000; // counter ticks per second
const uint64_t bufferBytes = 1024 * 4;
const double bufferSeconds = bufferBytes / bytesPerSecond;

struct Request {
    double when;       // seconds
    uint64_t position; // bytes handed over starting here
};

// A device that asks for the next buffer every period, with a schedule-specific twist.
std::vector<Request> schedule(double seconds, const std::function<double(int)>& jitter,
                              const std::function<uint64_t(int, uint64_t)>& seekAt = nullptr)
{
    std::vector<Request> requests;
    uint64_t position = 0;
    for (int i = 0; i * bufferSeconds < seconds; ++i) {
        if (seekAt)
            position = seekAt(i, position);
        requests.push_back({i * bufferSeconds + jitter(i), position});
        position += bufferBytes;
    }
    return requests;
}

} // namespace

TEST(PlaybackClockTest, FollowsTheSoundWithoutSteppingOrRunningBackwards)
{
    const struct {
        const char* name;
        std::vector<Request> requests;
        uint64_t seekTo; // 0: no seek expected
    } cases[] = {
        {"steady", schedule(2, [](int) { return 0.0; }), 0},
        {"jittery", schedule(2, [](int i) { return ((i * 7919) % 11 - 5) * 0.0009; }), 0},
        {"late", schedule(2, [](int i) { return i > 20 ? 0.004 : 0.0; }), 0},
        {"underrun", schedule(2, [](int i) { return i >= 40 ? 0.05 : 0.0; }), 0},
        {"seek back", schedule(2, [](int) { return 0.0; },
                               [](int i, uint64_t p) { return i == 50 ? uint64_t(4096) : p; }),
         4096},
    };
    for (const auto& c : cases) {
        PlaybackClock clock(bytesPerSecond);
        size_t next = 0;
        uint64_t previous = 0;
        double largestStep = 0;
        bool seeked = false;
        for (double t = 0; t < 1.9; t += 1.0 / 60.0) {
            while (next < c.requests.size() && c.requests[next].when <= t) {
                const Request& r = c.requests[next++];
                clock.onBuffer(r.position, bufferBytes,
                               static_cast<uint64_t>(r.when * frequency), frequency);
                if (c.seekTo && r.position == c.seekTo)
                    seeked = true;
            }
            if (next == 0)
                continue;
            const uint64_t now = clock.read(static_cast<uint64_t>(t * frequency));
            const Request& last = c.requests[next - 1];
            if (!(seeked && previous > now && now >= c.seekTo)) {
                ASSERT_GE(now, previous) << c.name << " at " << t;
            }
            // Within the buffer being played: never past what was handed over, and never more
            // than one buffer behind it.
            EXPECT_LE(now, last.position + bufferBytes) << c.name << " at " << t;
            EXPECT_GE(now + bufferBytes, last.position) << c.name << " at " << t;
            if (now >= previous)
                largestStep = std::max(largestStep, static_cast<double>(now - previous));
            previous = now;
        }
        // A 60 Hz frame is 2940 bytes of audio; stepping by whole buffers would show 4096.
        if (std::string(c.name) == "steady") {
            EXPECT_LT(largestStep, 3100) << c.name;
        }
    }
}

TEST(PlaybackClockTest, ResetAllowsOneStepBack)
{
    PlaybackClock clock(bytesPerSecond);
    clock.onBuffer(40960, bufferBytes, 0, frequency);
    EXPECT_EQ(clock.read(frequency / 100), 40960u + 1764u);
    clock.reset(0);
    EXPECT_EQ(clock.read(frequency / 50), 0u) << "no buffer since the seek: hold at the target";
    clock.onBuffer(0, bufferBytes, frequency / 50, frequency);
    EXPECT_EQ(clock.read(frequency / 50 + frequency / 100), 1764u);
}
