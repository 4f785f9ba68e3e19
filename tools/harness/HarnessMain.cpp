// halcyon-harness: the demo as tests and reviewers need it. It runs the same Halcyon (same
// content, same parts) in a window of a chosen size, records start-up warning boxes instead of
// blocking on them, and either plays a span of beats or renders single frames at chosen beats.
//
//   halcyon-harness play FROM [TO]              play from beat FROM until the demo ends (or TO);
//                                               prints the music start and frame-time figures
//   halcyon-harness frames OUTDIR BEAT [BEAT...] render each beat once into OUTDIR/beat-N.png
//   halcyon-harness loading OUT.png             the loading screen at half progress
//   options (before the command): --size WxH (default 640x360)
//
// Exit code: 0 when the demo started and ran, 1 when it did not start, 2 on bad arguments.
#include "ImageWriter.h"
#include "core/Log.h"
#include "app/MessageBox.h"
#include "parts/Halcyon.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    return writePNG(path, width, height, 3, flipped.data());
}

class HarnessDemo : public Halcyon {
public:
    enum Mode { Play, Frames, Loading };

    HarnessDemo(Mode mode, int width, int height) : mode(mode), width(width), height(height)
    {
        frameMilliseconds.reserve(1 << 16);
    }

    bool setup() override
    {
        Halcyon::setup();
        settings.fullscreen = false;
        settings.alwaysOnTop = false;
        settings.showCursor = true;
        settings.vsync = false;
        settings.width = width;
        settings.height = height;
        return true;
    }

    bool onInitiate() override
    {
        if (mode == Loading)
            return captureLoadingScreen();
        if (!Halcyon::onInitiate())
            return false;
        if (mode == Play && from > 0.0f) {
            const double seconds = from / (song->beatsPerMillisecond * 1000.0);
            song->setPosition(song->secondsToBytes(seconds));
        }
        return true;
    }

    void onUpdate() override
    {
        if (mode == Loading)
            return; // captured during start-up; only the quit is left to pump
        if (mode == Play) {
            Halcyon::onUpdate();
            // The step into this frame: the first one follows the start-up, not a frame.
            if (++playedFrames > 1 && frameMilliseconds.size() < frameMilliseconds.capacity())
                frameMilliseconds.push_back(frameTime * 1000.0);
            if (to > 0.0f && songTime() >= to)
                quit();
            return;
        }
        if (next >= beats.size()) {
            quit();
            return;
        }
        frameBeat = beats[next++];
        drawFrameAt(frameBeat);
        char name[64];
        std::snprintf(name, sizeof(name), "/beat-%g.png", frameBeat);
        const std::string path = outDirectory + name;
        if (captureFrame(windowWidth, windowHeight, path))
            std::printf("halcyon-harness: wrote %s\n", path.c_str());
        else
            failed = true;
        swapBuffers();
    }

    void onTerminate() override
    {
        if (mode == Play)
            printPlayFigures();
        // The loading capture never started the demo (nor its physics library): only the
        // runtime's own resources are there to release.
        if (mode == Loading)
            DemoApplication::onTerminate();
        else
            Halcyon::onTerminate();
    }

    float songTime() override
    {
        return mode == Frames ? frameBeat : Halcyon::songTime();
    }

    float from = 0.0f;
    float to = 0.0f;
    std::vector<float> beats;
    std::string outDirectory;
    std::string loadingPath;
    bool failed = false;

private:
    void printPlayFigures()
    {
        std::printf("halcyon-harness: music starts %.0f ms after the process started\n",
                    musicStartMilliseconds);
        if (frameMilliseconds.empty())
            return;
        std::vector<double> sorted = frameMilliseconds;
        std::sort(sorted.begin(), sorted.end());
        std::printf("halcyon-harness: %zu frames at %dx%d, median %.1f ms, worst %.1f ms\n",
                    sorted.size(), windowWidth, windowHeight, sorted[sorted.size() / 2],
                    sorted.back());
    }

    void drawFrameAt(float beat)
    {
        device->resetDevice();
        device->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        device->setClearDepth(1.0);
        device->setClearStencil(0);
        device->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        parts.updateParts(device.get(), beat, 1.0f / 60.0f);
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
    float frameBeat = 0.0f;
    size_t playedFrames = 0;
    // Reserved up front, so recording allocates nothing inside the loop it measures.
    std::vector<double> frameMilliseconds;
};

int usage()
{
    std::fprintf(stderr, "usage: halcyon-harness [--size WxH] play FROM [TO] | frames OUTDIR BEAT... "
                         "| loading OUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 640, height = 360;
    int arg = 1;
    if (arg + 1 < argc && std::string(argv[arg]) == "--size") {
        if (std::sscanf(argv[arg + 1], "%dx%d", &width, &height) != 2 || width < 16 || height < 16)
            return usage();
        arg += 2;
    }
    if (arg >= argc)
        return usage();
    const std::string command = argv[arg++];
    HarnessDemo::Mode mode;
    if (command == "play")
        mode = HarnessDemo::Play;
    else if (command == "frames")
        mode = HarnessDemo::Frames;
    else if (command == "loading")
        mode = HarnessDemo::Loading;
    else
        return usage();

    setMessageBoxHandler(recordBox);
    HarnessDemo* demo = new HarnessDemo(mode, width, height);
    if (mode == HarnessDemo::Play) {
        if (arg >= argc)
            return usage();
        demo->from = static_cast<float>(std::atof(argv[arg++]));
        if (arg < argc)
            demo->to = static_cast<float>(std::atof(argv[arg++]));
    } else if (mode == HarnessDemo::Frames) {
        if (arg + 1 >= argc)
            return usage();
        demo->outDirectory = argv[arg++];
        for (; arg < argc; ++arg)
            demo->beats.push_back(static_cast<float>(std::atof(argv[arg])));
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
