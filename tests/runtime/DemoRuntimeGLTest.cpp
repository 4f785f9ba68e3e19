// The demo runtime on a real context with the dummy audio driver: the song's loop rules, the
// clock measured on real playback, and a frame loop that allocates nothing.
#include "runtime/DemoApplication.h"
#include "core/Log.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

struct ClearPart : Part {
    bool initiate() override { return true; }
    void terminate() override {}
    void update(float, float) override {}
    void render(Device* device, float time, float) override
    {
        device->setClearColor(time - static_cast<int>(time), 0.2f, 0.3f, 1.0f);
        device->clear(GL_COLOR_BUFFER_BIT);
    }
};

// A demo without a description file: device, audio and song made by hand, one part.
class RuntimeDemo : public DemoApplication {
public:
    bool setup() override
    {
        settings.title = "runtime test";
        settings.width = 160;
        settings.height = 90;
        settings.alwaysOnTop = false;
        return true;
    }
    bool createParts() override
    {
        addPart("Clear", 0.0f, new ClearPart(), 1000.0f);
        return true;
    }
    bool onInitiate() override
    {
        device = new Device();
        soundDevice = new SoundDevice();
        if (!soundDevice->open())
            return false;
        song = Song::create(songPath, soundDevice.get());
        if (!song)
            return false;
        song->bpm = 125;
        song->beatsPerMillisecond = 125.0f / 60000.0f;
        createParts();
        lastCounter = SDL_GetPerformanceCounter();
        counterFrequency = SDL_GetPerformanceFrequency();
        soundDevice->start();
        song->play(true);
        return true;
    }
    void onUpdate() override
    {
        ++frames;
        const bool measured = frames > 50 && frames <= 350;
        if (measured)
            startCountingAllocations();
        DemoApplication::onUpdate();
        if (measured)
            allocations += stopCountingAllocations();
        if (measured) {
            const uint64_t now = SDL_GetPerformanceCounter();
            const float beat = songTime();
            if (lastBeat > -1e9f) {
                largestStep = std::max(largestStep, beat - lastBeat);
                smallestStep = std::min(smallestStep, beat - lastBeat);
                // What the clock moved against what the monotonic counter says passed.
                const double passed = double(now - lastCounterRead) / double(SDL_GetPerformanceFrequency());
                largestError = std::max(largestError, std::fabs(double(beat - lastBeat) - passed * 125.0 / 60.0));
            }
            lastBeat = beat;
            lastCounterRead = now;
        }
        if (frames == lastFrame)
            quit();
    }

    std::string songPath = SOUNDTRACK_PATH;
    int lastFrame = 350;
    long allocations = 0; // counted inside frames only: the test's bookkeeping is not the loop's
    int frames = 0;
    float lastBeat = -1e10f;
    float largestStep = 0.0f;
    float smallestStep = 1e9f;
    uint64_t lastCounterRead = 0;
    double largestError = 0.0; // beats
};

} // namespace

TEST(DemoRuntimeGLTest, FrameLoopAllocatesNothingAndTheClockMovesSmoothly)
{
    ScopedWorkDir work;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    long counted = -1;
    float largest = 0, smallest = 0;
    double error = 0;
    {
        RuntimeDemo demo;
        ASSERT_TRUE(demo.run()) << readFile("log.txt");
        counted = demo.allocations;
        largest = demo.largestStep;
        smallest = demo.smallestStep;
        error = demo.largestError;
    }
    EXPECT_EQ(counted, 0) << "heap allocations in 300 frames";
    EXPECT_GE(smallest, 0.0f) << "the beat never runs backwards";
    // One audio buffer is 1024 frames, 23 ms, 0.048 beats at 125 bpm. A clock that only took
    // the buffers' positions would stand still between them and then jump a whole buffer: off
    // the counter by up to 23 ms at some step. Interpolated, each step follows the counter but
    // for the audio thread's lateness in asking for the next buffer (well under a millisecond
    // here; the bound leaves room for a loaded machine).
    const double errorMs = error * 60000.0 / 125.0;
    std::printf("largest beat step between frames: %.4f beats (%.1f ms); largest difference from "
                "the counter: %.2f ms\n", largest, largest * 60000.0f / 125.0f, errorMs);
    EXPECT_LT(errorMs, 15.0) << "the clock steps by buffers, not with the counter";
}

// A song cut short (a damaged file that still decodes) stops the clock at its end, before the
// last part does: the demo ends there and says so rather than showing that beat for ever.
TEST(DemoRuntimeGLTest, ASongShorterThanTheTimelineEndsTheDemo)
{
    ScopedWorkDir work;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        const std::string song = readFile(SOUNDTRACK_PATH);
        std::ofstream("short.ogg", std::ios::binary) << song.substr(0, 40000); // about two seconds
    }
    RuntimeDemo demo;
    demo.songPath = "short.ogg";
    demo.lastFrame = 1 << 30; // only the song's end can stop it
    ASSERT_TRUE(demo.run()) << readFile("log.txt");
    const std::string log = readFile("log.txt");
    EXPECT_NE(log.find("The song ended at beat"), std::string::npos) << log;
}

TEST(DemoRuntimeGLTest, LoopIsClampedToTheSongAndReplacedNotAdded)
{
    ScopedWorkDir work;
    Log::instance()->open();
    Ref<Song> song = Song::create(SOUNDTRACK_PATH, nullptr);
    ASSERT_TRUE(song);
    song->beatsPerMillisecond = 125.0f / 60000.0f;
    const uint64_t length = song->getLength();

    const struct { const char* name; uint64_t start, end, expectedStart, expectedEnd; } cases[] = {
        {"inside", 4000, 8000, 4000, 8000},
        {"end beyond the song is clamped", 4000, length + 4000, 4000, length},
        {"start beyond the song becomes 0", length + 4, length + 8, 0, length},
    };
    for (const auto& c : cases) {
        song->setLoop(c.start, c.end);
        EXPECT_EQ(song->loopStart, c.expectedStart) << c.name;
        EXPECT_EQ(song->loopEnd, c.expectedEnd) << c.name;
        EXPECT_TRUE(song->hasLoopSync());
        EXPECT_EQ(song->getPosition(), c.expectedStart) << "a loop starts at its start";
    }
    song->setLoopBeats(-4.0f, 8.0f); // a negative start is the song's beginning
    EXPECT_EQ(song->loopStart, 0u);
    const double secondsPerBeat = 1.0 / (song->beatsPerMillisecond * 1000.0);
    EXPECT_EQ(song->loopEnd, song->secondsToBytes(8.0 * secondsPerBeat));

    // The mix jumps back at the loop's end, exactly.
    song->setLoop(0, 4096);
    song->play(true);
    std::vector<int16_t> out(2 * 2048);
    song->mix(out.data(), 2048, 0, 1);
    EXPECT_EQ(song->getPosition(), 4096u) << "2048 frames = two passes over a 1024-frame loop";
    Log::destroy();
}
