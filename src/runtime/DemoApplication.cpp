// DemoApplication: start-up, the frame, and shutdown.
#include "runtime/DemoApplication.h"

#include "runtime/ContentLoader.h"
#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/DeviceLimits.h"


#include <chrono>

// Taken while the program's statics are set up, before main: the process start as near as the
// program can see it.
static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

DemoApplication::DemoApplication()
{
    // The frame loop should not be pre-empted by background work. The main thread is not pinned
    // to a processor: threads inherit their creator's affinity, and the GL driver's and audio
    // workers would be confined with it. A refused priority is fine.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
}

DemoApplication::~DemoApplication()
{
    loadingScreen = nullptr;
    device = nullptr;
    song = nullptr;
    soundDevice = nullptr;
}

bool DemoApplication::setup()
{
    return true;
}

bool DemoApplication::createResources()
{
    return true;
}

void DemoApplication::fade(float from, float to, float progress)
{
    for (int i = 0; i < 32; ++i) {
        const float amount = from + (to - from) * static_cast<float>(i) * (1.0f / 31.0f);
        loadingScreen->render(device.get(), amount, progress);
        swapBuffers();
        SDL_Delay(25);
    }
}

bool DemoApplication::onInitiate()
{
    Log* log = Log::instance();
    log->beginSection("initiate");
    auto fail = [log] {
        log->endSection("initiate");
        return false;
    };

    loadingScreen = new LoadingScreen(dataDirectory);
    if (!loadingScreen->initiate())
        return fail();

    device = new Device();
    device->resetDevice();
    if (nonNvidiaDriver) {
        log->beginSection("AMD driver test");
        log->endSection("AMD driver test");
    }

    maxAnisotropy = DeviceLimits::query().maxAnisotropy;
    if (maxAnisotropy < anisotropy)
        anisotropy = maxAnisotropy;

    fade(0.0f, 1.0f, 0.0f);

    soundDevice = new SoundDevice();
    if (!soundDevice->open())
        return fail();

    ContentContext context;
    context.screenWidth = settings.width;
    context.screenHeight = settings.height;
    context.wantedAnisotropy = anisotropy;
    context.maxAnisotropy = maxAnisotropy;
    context.nvidiaSamplers = !nonNvidiaDriver;
    context.soundDevice = soundDevice.get();
    context.dataDirectory = dataDirectory;
    context.progress = [this](float progress) {
        loadingScreen->render(device.get(), 1.0f, progress);
        swapBuffers();
    };
    SongSettings songSettings;
    if (!loadContentFromXML(dataDirectory + "demo.xml", context, songSettings))
        return fail();
    song = songSettings.song;
    start = songSettings.start;
    stop = songSettings.stop;
    looping = songSettings.looping;

    if (!createResources())
        return fail();
    // The loading screen stays up and the window keeps answering the system while the parts
    // start and warm up.
    const auto keepShowing = [this] {
        loadingScreen->render(device.get(), 1.0f, 1.0f);
        swapBuffers();
        SDL_PumpEvents();
    };
    if (!createParts() || !parts.initiateParts(keepShowing))
        return fail();
    if (warmUp) {
        const int32_t frames = parts.warmUpParts(device.get(), frameGrid(60.0), 4.0f, keepShowing);
        log->printf("Warmed up with %d frames", frames);
    }

    device->resetDevice();
    fade(1.0f, 0.0f, 1.0f);
    loadingScreen = nullptr;

    lastCounter = SDL_GetPerformanceCounter();
    counterFrequency = SDL_GetPerformanceFrequency();
    frameTime = 0.0;

    if (soundDevice->initialised)
        soundDevice->start();
    song->play(true);
    musicStartMilliseconds = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - processStart)
                                 .count();
    log->printf("Music starts %.0f ms after the process started", musicStartMilliseconds);
    if (start > 0.0f) {
        const double seconds = start / (song->beatsPerMillisecond * 1000.0);
        const uint64_t bytes = song->secondsToBytes(seconds);
        if (song->setPosition(bytes))
            song->lastPosition = bytes;
        if (looping && stop > start)
            song->setLoopBeats(start, stop);
    }
    log->endSection("initiate");
    return true;
}

float DemoApplication::songTime()
{
    const double position = song->bytesToSeconds(song->getPosition());
    const double t = position - song->latency * 0.001;
    return static_cast<float>(t * 1000.0 * song->beatsPerMillisecond);
}

void DemoApplication::onUpdate()
{
    const uint64_t now = SDL_GetPerformanceCounter();
    frameTime = static_cast<double>(now - lastCounter) / static_cast<double>(counterFrequency);
    lastCounter = now;

    const float time = songTime();
    const bool active = drawFrame(time, static_cast<float>(frameTime));
    swapBuffers();
    // A song shorter than the timeline (a damaged or cut file) stops the clock at its end: the
    // parts would never run out and the demo would never end.
    const bool songOver = !looping && song->getPosition() >= song->getLength();
    if (active && songOver)
        Log::instance()->printf("The song ended at beat %.2f, before the demo did: ending", time);
    if (!active || songOver)
        quit();
}

bool DemoApplication::drawFrame(float time, float step)
{
    device->resetDevice();
    device->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    device->setClearDepth(1.0);
    device->setClearStencil(0);
    device->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return parts.updateParts(device.get(), time, step);
}

FrameGrid DemoApplication::frameGrid(double framesPerSecond) const
{
    return FrameGrid::fromRate(framesPerSecond, song ? song->beatsPerMillisecond * 1000.0 : 0.0);
}

void DemoApplication::onTerminate()
{
    Log* log = Log::instance();
    log->beginSection("terminate");
    parts.terminateParts();
    clearRegistries();
    song = nullptr;
    soundDevice = nullptr;
    device = nullptr;
    loadingScreen = nullptr;
    log->endSection("terminate");
}

void DemoApplication::onKeyUp(int key, int)
{
    if (key == 27)
        quit();
}

void DemoApplication::onResize(int width, int height)
{
    windowWidth = width;
    windowHeight = height;
}
