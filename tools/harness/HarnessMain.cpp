// halcyon-harness: the demo as tests and reviewers need it. It runs the same Halcyon (same
// content, same parts) in a window of a chosen size, records start-up warning boxes instead of
// blocking on them, and either plays a span of beats or renders single frames at chosen beats.
//
//   halcyon-harness play FROM [TO]              play from beat FROM until the demo ends (or TO);
//                                               prints the music start and frame-time figures
//   halcyon-harness frames OUTDIR BEAT [BEAT...] render each beat on its own into OUTDIR/beat-N.png,
//                                               as the whole run's first frame at or after it
//   halcyon-harness whole OUTDIR BEAT [BEAT...]  play every frame of a whole run from beat 0 to the
//                                               last beat named, writing the first frame at or
//                                               after each (a beat on a cut shows the cut)
//   halcyon-harness loading OUT.png             the loading screen at half progress
//   halcyon-harness soak ROUNDS                 plays the whole demo ROUNDS times in one process,
//                                               from the start each time, and prints the resident
//                                               memory and the live GL objects after each round
//   options (before the command): --size WxH (default 640x360); --fps N, the whole run's frame
//   rate (default 60); --no-catch-up: frames draws each beat as asked, without the history the
//   frames before would have left (what it did before the catch-up existed); --no-warm-up:
//   the parts' first frames are not drawn behind the loading screen before the music starts
//
// Exit code: 0 when the demo started and ran, 1 when it did not start, 2 on bad arguments.
#include "ImageWriter.h"
#include "ReviewWindow.h"
#include "core/Log.h"
#include "app/MessageBox.h"
#include "parts/Halcyon.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::vector<std::string> boxes;

// Start-up failures show a box in halcyon; here they are told on stderr and in the exit code.
void recordBox(const char* text)
{
    boxes.push_back(text);
    std::fprintf(stderr, "halcyon-harness: warning box: %s\n", text);
}

// The back buffer as an image, top row first.
bool captureFrame(int width, int height, const std::string& path)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy(pixels.begin() + (height - 1 - y) * row, pixels.begin() + (height - y) * row,
                  flipped.begin() + y * row);
    return tools::writePNG(path, width, height, 3, flipped.data());
}

class HarnessDemo : public Halcyon {
public:
    enum Mode { Play, Frames, Whole, Loading, Soak };

    HarnessDemo(Mode mode, int width, int height) : mode(mode), width(width), height(height)
    {
        frameMilliseconds.reserve(1 << 16);
        frameBeats.reserve(1 << 16);
    }

    bool setup() override
    {
        Halcyon::setup();
        tools::useReviewWindow(settings, width, height);
        return true;
    }

    bool onInitiate() override
    {
        if (mode == Loading)
            return captureLoadingScreen();
        if (!Halcyon::onInitiate())
            return false;
        grid = frameGrid(framesPerSecond);
        if (mode == Play && from > 0.0f) {
            const double seconds = from / (song->beatsPerMillisecond * 1000.0);
            song->setPosition(song->secondsToBytes(seconds));
            // The first frame starts in the middle of the run: bring the history along.
            parts.catchUpParts(device.get(), grid, grid.firstAtOrAfter(from));
        }
        if (mode == Whole && !beats.empty()) {
            for (float beat : beats)
                wholeFrames.push_back(grid.firstAtOrAfter(beat));
            lastWholeFrame = *std::max_element(wholeFrames.begin(), wholeFrames.end());
        }
        return true;
    }

    void onUpdate() override
    {
        if (mode == Loading)
            return; // captured during start-up; only the quit is left to pump
        if (mode == Play || mode == Soak) {
            const float beat = songTime();
            Halcyon::onUpdate();
            // The step into this frame is the last frame's time: the first one follows the
            // start-up, not a frame.
            if (++playedFrames > 1 && frameMilliseconds.size() < frameMilliseconds.capacity()) {
                frameMilliseconds.push_back(frameTime * 1000.0);
                frameBeats.push_back(lastBeat);
            }
            lastBeat = beat;
            if (to > 0.0f && songTime() >= to)
                quit();
            return;
        }
        if (mode == Whole) {
            playWholeFrame();
            return;
        }
        if (next >= beats.size()) {
            quit();
            return;
        }
        const float beat = beats[next++];
        if (catchUp) {
            const int64_t frame = grid.firstAtOrAfter(beat);
            parts.catchUpParts(device.get(), grid, frame);
            drawFrame(grid.beat(frame), static_cast<float>(grid.seconds));
        } else {
            drawFrame(beat, 1.0f / 60.0f);
        }
        writeFrame(beat);
        swapBuffers();
    }

    // The demo's end ends a round of a soak: every part back to its first frame, the song to its
    // start, and on; the last round ends the program.
    void quit() override
    {
        if (mode != Soak || ++round >= rounds) {
            Halcyon::quit();
            return;
        }
        printRoundFigures();
        for (const PartEntry& entry : getParts().entries()) {
            const int64_t first = grid.firstAtOrAfter(entry.start);
            entry.part->catchUp(device.get(), grid, first, first);
        }
        song->setPosition(0);
        lastCounter = SDL_GetPerformanceCounter();
    }

    void onTerminate() override
    {
        if (mode == Soak)
            printRoundFigures();
        if (mode == Play)
            printPlayFigures();
        // The loading capture never started the demo (nor its physics library): only the
        // runtime's own resources are there to release.
        if (mode == Loading)
            DemoApplication::onTerminate();
        else
            Halcyon::onTerminate();
    }

    int rounds = 1;
    float from = 0.0f;
    float to = 0.0f;
    std::vector<float> beats;
    std::string outDirectory;
    std::string loadingPath;
    double framesPerSecond = 60.0;
    bool catchUp = true;
    bool failed = false;

private:
    void printRoundFigures()
    {
        long pages = 0, resident = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(statm);
        }
        const int total = liveGLObjects();
        std::printf("halcyon-harness: round %d: resident memory %.1f MB, live GL objects %d\n", round,
                    static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0),
                    total);
        std::fflush(stdout);
    }

    // The GL objects alive now, found by asking the driver about every name up to a bound far above
    // what the demo makes (names are handed out small and reused).
    static int liveGLObjects()
    {
        GLboolean (*const kinds[])(GLuint) = {glIsBuffer, glIsTexture, glIsFramebuffer, glIsRenderbuffer,
                                              glIsVertexArray, glIsProgram, glIsShader, glIsQuery,
                                              glIsSampler, glIsTransformFeedback};
        int count = 0;
        for (auto isKind : kinds)
            for (GLuint name = 1; name <= 65536; ++name)
                count += isKind(name) ? 1 : 0;
        return count;
    }

    void printPlayFigures()
    {
        std::printf("halcyon-harness: music starts %.0f ms after the process started\n",
                    musicStartMilliseconds);
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0) // ru_maxrss: kilobytes on Linux
            std::printf("halcyon-harness: peak resident memory %.0f MB\n",
                        static_cast<double>(usage.ru_maxrss) / 1024.0);
        if (frameMilliseconds.empty())
            return;
        std::vector<double> sorted = frameMilliseconds;
        std::sort(sorted.begin(), sorted.end());
        std::printf("halcyon-harness: %zu frames at %dx%d, median %.1f ms, worst %.1f ms\n",
                    sorted.size(), windowWidth, windowHeight, sorted[sorted.size() / 2],
                    sorted.back());
        // Each part played from its start: the worst of its first 30 frames against its median.
        for (const PartEntry& entry : getParts().entries()) {
            std::vector<double> times;
            for (size_t k = 0; k < frameBeats.size(); ++k)
                if (entry.start <= frameBeats[k] && frameBeats[k] < entry.end)
                    times.push_back(frameMilliseconds[k]);
            if (times.size() < 30 || frameBeats.front() > entry.start)
                continue;
            const double worst = *std::max_element(times.begin(), times.begin() + 30);
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            std::printf("halcyon-harness: %s from beat %g: median %.1f ms, worst of the first 30 "
                        "%.1f ms (%.2f times)\n",
                        entry.name.c_str(), static_cast<double>(entry.start), median, worst,
                        worst / median);
        }
    }

    // One frame of the whole run; the frames named are written as they pass.
    void playWholeFrame()
    {
        if (wholeFrames.empty() || wholeFrame > lastWholeFrame) {
            quit();
            return;
        }
        drawFrame(grid.beat(wholeFrame), static_cast<float>(grid.seconds));
        for (size_t i = 0; i < wholeFrames.size(); ++i)
            if (wholeFrames[i] == wholeFrame)
                writeFrame(beats[i]);
        ++wholeFrame;
        swapBuffers();
    }

    void writeFrame(float beat)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "/beat-%g.png", beat);
        const std::string path = outDirectory + name;
        if (captureFrame(windowWidth, windowHeight, path))
            std::printf("halcyon-harness: wrote %s\n", path.c_str());
        else
            failed = true;
    }

    bool captureLoadingScreen()
    {
        loadingScreen = new LoadingScreen(dataDirectory);
        if (!loadingScreen->initiate())
            return false;
        device = new Device();
        device->resetDevice();
        loadingScreen->render(device.get(), 1.0f, 0.5f);
        failed = !captureFrame(windowWidth, windowHeight, loadingPath);
        if (!failed)
            std::printf("halcyon-harness: wrote %s\n", loadingPath.c_str());
        quit();
        return true;
    }

    Mode mode;
    int width;
    int height;
    size_t next = 0;
    FrameGrid grid;
    std::vector<int64_t> wholeFrames; // the first frame at or after each beat named, in their order
    int64_t lastWholeFrame = 0;
    int64_t wholeFrame = 0;
    size_t playedFrames = 0;
    int round = 0;
    // Reserved up front, so recording allocates nothing inside the loop it measures.
    std::vector<double> frameMilliseconds;
    std::vector<float> frameBeats; // the beat each of those frames drew
    float lastBeat = 0.0f;
};

int usage()
{
    std::fprintf(stderr, "usage: halcyon-harness [--size WxH] [--fps N] [--no-catch-up] "
                         "[--no-warm-up] play FROM [TO] "
                         "| frames OUTDIR BEAT... | whole OUTDIR BEAT... | loading OUT.png | soak ROUNDS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 640, height = 360;
    double framesPerSecond = 60.0;
    bool catchUp = true, warmUp = true;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        const std::string option = argv[arg];
        if (option == "--no-catch-up") {
            catchUp = false;
        } else if (option == "--no-warm-up") {
            warmUp = false;
        } else if (option == "--size" && arg + 1 < argc) {
            if (std::sscanf(argv[++arg], "%dx%d", &width, &height) != 2 || width < 16 || height < 16)
                return usage();
        } else if (option == "--fps" && arg + 1 < argc) {
            framesPerSecond = std::atof(argv[++arg]);
            if (!(framesPerSecond >= 1.0 && framesPerSecond <= 1000.0))
                return usage();
        } else {
            return usage();
        }
    }
    if (arg >= argc)
        return usage();
    const std::string command = argv[arg++];
    HarnessDemo::Mode mode;
    if (command == "play")
        mode = HarnessDemo::Play;
    else if (command == "frames")
        mode = HarnessDemo::Frames;
    else if (command == "whole")
        mode = HarnessDemo::Whole;
    else if (command == "loading")
        mode = HarnessDemo::Loading;
    else if (command == "soak")
        mode = HarnessDemo::Soak;
    else
        return usage();

    setMessageBoxHandler(recordBox);
    HarnessDemo* demo = new HarnessDemo(mode, width, height);
    demo->framesPerSecond = framesPerSecond;
    demo->catchUp = catchUp;
    demo->warmUp = warmUp;
    if (mode == HarnessDemo::Play) {
        if (arg >= argc)
            return usage();
        demo->from = static_cast<float>(std::atof(argv[arg++]));
        if (arg < argc)
            demo->to = static_cast<float>(std::atof(argv[arg++]));
    } else if (mode == HarnessDemo::Frames || mode == HarnessDemo::Whole) {
        if (arg + 1 >= argc)
            return usage();
        demo->outDirectory = argv[arg++];
        for (; arg < argc; ++arg)
            demo->beats.push_back(static_cast<float>(std::atof(argv[arg])));
    } else if (mode == HarnessDemo::Soak) {
        if (arg >= argc || std::atoi(argv[arg]) < 1)
            return usage();
        demo->rounds = std::atoi(argv[arg++]);
    } else {
        if (arg >= argc)
            return usage();
        demo->loadingPath = argv[arg++];
    }
    const bool ran = demo->run();
    const bool failed = demo->failed;
    delete demo;
    return ran && !failed && boxes.empty() ? 0 : 1;
}
