// The shipped executable end to end on the test display: it starts, describes the driver,
// renders, and ends cleanly when its window is closed the way a window manager closes it.
#include "support/Processes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// after gtest: Xlib defines None and Bool as macros
#include "support/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


TEST(HalcyonRunTest, StartsRendersAndQuitsWhenItsWindowIsClosed)
{
    ScopedWorkDir work;
    XSetErrorHandler(ignoreVanishedWindows);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs a display (make test starts Xvfb)";

    // The content set lies beside the executable; the demo reads it relative to where it runs.
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);
    const pid_t child = startProgram(HALCYON_PATH, {"--no-setup"});
    ASSERT_GE(child, 0);

    Window window = 0;
    const bool started = waitFor(
        [&] {
            window = findWindowOf(display, DefaultRootWindow(display), "Orlem / Zarnith", child);
            // playing: the loading screen has faded out and the music has started
            const std::string log = readFile("log.txt");
            return window && log.find("[initiate]") != log.rfind("[initiate]");
        },
        60);
    if (started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // a few frames
        requestClose(display, window);
    }

    int status = 0;
    const bool exited = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 60);
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    XCloseDisplay(display);
    ASSERT_TRUE(started) << readFile("log.txt");
    ASSERT_TRUE(exited) << "halcyon did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const auto lines = readLines("log.txt");
    EXPECT_GE(findLine(lines, "Create OpenGL context for version 4.3"), 0);
    const int driver = findLine(lines, "[driver]");
    ASSERT_GE(driver, 0);
    const int driverEnd = findLine(lines, "[driver]", driver + 1);
    ASSERT_EQ(driverEnd, driver + 5);
    const std::string renderer = lines[driver + 2];
    EXPECT_EQ(renderer.rfind("\tGL_RENDERER: ", 0), 0u) << renderer;
    EXPECT_GT(renderer.size(), std::strlen("\tGL_RENDERER: ")) << "the renderer names itself";

    const int extensions = findLine(lines, "[extensions]");
    const int flag = findLine(lines, "GLEW_VERSION_4_3");
    ASSERT_GT(extensions, driverEnd);
    EXPECT_GE(findLine(lines, "GL_ARB_vertex_array_object", extensions), 0);
    EXPECT_GT(flag, extensions + 10) << "the extension list comes before the flag";

    const int closeLine = findLine(lines, "Got CLOSE message");
    ASSERT_GE(closeLine, 0);
    EXPECT_GT(findLine(lines, "Post QUIT message", closeLine), closeLine);
    EXPECT_EQ(lines.back(), "Application has quit");

    for (const char* section : {"[initiate]", "\t[content]", "[terminate]"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), section), lines.end()) << section;
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(" : GL_"), std::string::npos) << "GL error: " << line;
}

namespace {

// Runs the harness in the working directory (with data/ linked in) and answers its exit code.
int runHarness(const std::vector<std::string>& arguments, double timeoutSeconds)
{
    if (access("data", F_OK) != 0 && symlink(HALCYON_DATA, "data") != 0)
        return -1;
    return exitCodeWithin(startProgram(HALCYON_HARNESS, arguments), timeoutSeconds);
}

} // namespace

TEST(HalcyonRunTest, TheLastBeatsPlayWithACleanLogAndTheDemoEndsByItself)
{
    ScopedWorkDir work;
    // Every part starts up, then the run begins near the end (the music clock runs in real time,
    // the whole demo would take close to three minutes): the last part ends, no part covers
    // what is left of the music, and the demo quits without being asked.
    ASSERT_EQ(runHarness({"--size", "320x180", "play", "328"}, 240), 0) << readFile("log.txt");
    const auto lines = readLines("log.txt");
    const std::string log = readFile("log.txt");
    const int quit = findLine(lines, "Post QUIT message");
    ASSERT_GE(quit, 0);
    EXPECT_EQ(findLine(lines, "Got CLOSE message"), -1) << "nobody closed it";
    EXPECT_GT(findLine(lines, "[terminate]", quit), quit);
    EXPECT_EQ(lines.back(), "Application has quit");

    EXPECT_NE(log.find("Scene node count"), std::string::npos) << log;
    EXPECT_NE(log.find("Cached node transforms - local:"), std::string::npos) << log;
    EXPECT_NE(log.find("Music starts"), std::string::npos) << log;
    for (const char* error : {"GL_INVALID", "GL_OUT_OF_MEMORY", "INVALID_FRAMEBUFFER", "missing",
                              "Missing", "unable", "Unable"})
        EXPECT_EQ(log.find(error), std::string::npos) << error << " in\n" << log;
}

TEST(HalcyonRunTest, AFrameRenderedOnItsOwnEqualsTheSameFrameOfAWholeRun)
{
    ScopedWorkDir work;
    // The film grain draws from a generator every frame: without the catch-up a single frame
    // shows the grain of the first frame, not of the frame the run would be at.
    const std::vector<std::string> beats = {"12", "3", "20.4"};
    std::vector<std::string> whole = {"--size", "160x90", "--fps", "10", "whole", "whole"};
    std::vector<std::string> single = {"--size", "160x90", "--fps", "10", "frames", "single"};
    whole.insert(whole.end(), beats.begin(), beats.end());
    single.insert(single.end(), beats.begin(), beats.end());
    ASSERT_EQ(mkdir("whole", 0755), 0);
    ASSERT_EQ(mkdir("single", 0755), 0);
    ASSERT_EQ(runHarness(whole, 120), 0) << readFile("log.txt");
    ASSERT_EQ(runHarness(single, 60), 0) << readFile("log.txt");
    for (const std::string& beat : beats) {
        const std::string frame = readFile("whole/beat-" + beat + ".png");
        ASSERT_GT(frame.size(), 100u) << beat;
        EXPECT_TRUE(frame == readFile("single/beat-" + beat + ".png")) << "beat " << beat;
    }
}

// The warm-up draws frames of every part before the music starts, then brings every part back
// to its first frame: a whole run (here at 4 frames a second, small) draws the same first frames
// of every part with it as without it.
TEST(HalcyonRunTest, AWholeRunDrawsTheSameFramesWithAndWithoutTheWarmUp)
{
    ScopedWorkDir work;
    const std::vector<std::string> beats = {"100.5", "148.5", "216.5", "256.5"};
    for (const char* dir : {"warm", "cold"}) {
        ASSERT_EQ(mkdir(dir, 0755), 0);
        std::vector<std::string> arguments = {"--size", "160x90", "--fps", "4", "whole", dir};
        if (std::string(dir) == "cold")
            arguments.insert(arguments.begin(), "--no-warm-up");
        arguments.insert(arguments.end(), beats.begin(), beats.end());
        ASSERT_EQ(runHarness(arguments, 150), 0) << readFile("log.txt");
        EXPECT_EQ(readFile("log.txt").find("Warmed up") != std::string::npos,
                  std::string(dir) == "warm");
    }
    for (const std::string& beat : beats) {
        const std::string frame = readFile("warm/beat-" + beat + ".png");
        ASSERT_GT(frame.size(), 100u) << beat;
        EXPECT_TRUE(frame == readFile("cold/beat-" + beat + ".png")) << "beat " << beat;
    }
}

TEST(HalcyonRunTest, HarnessShowsTheLoadingScreen)
{
    ScopedWorkDir work;
    ASSERT_EQ(runHarness({"--size", "320x180", "loading", "loading.png"}, 60), 0) << readFile("log.txt");
    const std::string png = readFile("loading.png");
    ASSERT_GT(png.size(), 1000u) << "a picture, not an empty frame";
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(HalcyonRunTest, ABrokenDescriptionFailsTheStartWithTheBoxAndNoCrash)
{
    ScopedWorkDir work;
    // A content set whose description names a song that is not there.
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(symlink(HALCYON_DATA "/loading", "data/loading"), 0);
    {
        FILE* xml = std::fopen("data/demo.xml", "w");
        ASSERT_NE(xml, nullptr);
        std::fputs("<demo><song file='music/none.ogg' bpm='125'/><framebuffers/><shaders/>"
                   "<textures/><models/></demo>", xml);
        std::fclose(xml);
    }
    EXPECT_EQ(runHarness({"--size", "160x90", "play", "0"}, 60), 1) << "the harness reports the box";
    const auto lines = readLines("log.txt");
    EXPECT_GE(findLine(lines, "Unable to load song"), 0) << readFile("log.txt");
    const int failed = findLine(lines, "onInitiate failed");
    ASSERT_GE(failed, 0);
    EXPECT_GT(findLine(lines, "[terminate]", failed), failed) << "what was made is released";
}
