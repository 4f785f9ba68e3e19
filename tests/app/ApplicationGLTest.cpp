// The application shell on a real window and context (Xvfb): the one-event pump, Escape,
// the start-up failures and their boxes, the version check and the full-screen fall-back.
#include "runtime/DemoApplication.h"
#include "core/Log.h"
#include "parts/Halcyon.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Every test starts from these settings: a 64 x 48 window that is not kept on top. Each test then
// changes only what it checks.
ApplicationSettings smallWindow()
{
    ApplicationSettings s;
    s.title = "korvex test";
    s.width = 64;
    s.height = 48;
    s.alwaysOnTop = false;
    s.glVersion = 0;
    return s;
}

// A demo application whose hooks a test scripts and observes.
class ScriptedApplication : public DemoApplication {
public:
    // The settings are kept here until setup runs, because setup is where they take effect.
    explicit ScriptedApplication(const ApplicationSettings& wanted) : wanted(wanted) {}

    // The settings the test chose replace whatever settings the application holds, and setup
    // reports success, so run goes on with exactly the test's choice.
    bool setup() override
    {
        settings = wanted;
        return true;
    }
    bool createParts() override { return true; }
    // Without a hook, initiation succeeds. A hook returning false is how a test makes the demo
    // load fail.
    bool onInitiate() override { return initiateHook ? initiateHook(*this) : true; }
    void onTerminate() override { ++terminations; }
    // Each frame is counted, cleared and swapped before the hook runs. The hook therefore sees a
    // frames count that already includes the current frame.
    void onUpdate() override
    {
        ++frames;
        glClear(GL_COLOR_BUFFER_BIT);
        swapBuffers();
        if (frameHook)
            frameHook(*this);
        if (frames == 5000) // a broken pump must fail the test, not hang it
            quit();
    }
    // Presses are only recorded, and the base class is not called.
    void onKeyDown(int key, int) override { keysDown.push_back(key); }
    // Releases are recorded and then passed on, so the shell's own handling of a release (Escape
    // quits) still happens.
    void onKeyUp(int key, int repeat) override
    {
        keysUp.push_back(key);
        DemoApplication::onKeyUp(key, repeat);
    }
    // Each call records the frame count at that moment before quitting for real. The tests can
    // then check both how many times quit was called and when.
    void quit() override
    {
        quitFrames.push_back(frames);
        DemoApplication::quit();
    }

    SDL_Window* sdlWindow() const { return window; }

    // The event is zero-filled, addressed to this window's id and queued with SDL_PushEvent. It
    // reaches the key hooks only when the pump drains it on a later frame.
    void pushKey(Uint32 type, SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    ApplicationSettings wanted;
    std::function<bool(ScriptedApplication&)> initiateHook;
    std::function<void(ScriptedApplication&)> frameHook;
    int frames = 0;
    int terminations = 0;
    std::vector<int> keysDown, keysUp, quitFrames;
};

} // namespace

// Forty presses are queued during initiation, before the first frame. The recorded press count may
// rise by at most one from one frame to the next. Once all forty are seen, an Escape press and
// release are queued.
TEST(ApplicationGLTest, PumpDrainsOneEventPerFrameAndEscapeQuitsOnRelease)
{
    ScopedWorkDir work;
    const int keyCount = 40;
    std::vector<int> keysSeenAtFrame;
    int escapeDownFrame = -1;
    {
        ScriptedApplication app(smallWindow());
        app.initiateHook = [&](ScriptedApplication& a) {
            for (int i = 0; i < keyCount; ++i)
                a.pushKey(SDL_KEYDOWN, SDLK_a);
            return true;
        };
        app.frameHook = [&](ScriptedApplication& a) {
            keysSeenAtFrame.push_back(static_cast<int>(a.keysDown.size()));
            if (a.keysDown.size() == keyCount && escapeDownFrame < 0) {
                escapeDownFrame = a.frames;
                a.pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
                a.pushKey(SDL_KEYUP, SDLK_ESCAPE);
            }
        };
        EXPECT_TRUE(app.run());

        // Each of the 40 presses, the Escape press and the Escape release needs a frame of its
        // own, so at least 42 frames run.
        ASSERT_GE(app.frames, keyCount + 2);
        for (size_t i = 1; i < keysSeenAtFrame.size(); ++i)
            ASSERT_LE(keysSeenAtFrame[i] - keysSeenAtFrame[i - 1], 1) << "frame " << i;
        // Escape: the press does nothing, the release quits once, a frame later.
        ASSERT_EQ(app.keysDown.size(), static_cast<size_t>(keyCount + 1));
        // 27 is the engine code for Escape.
        EXPECT_EQ(app.keysDown.back(), 27);
        ASSERT_EQ(app.quitFrames.size(), 1u);
        // The press is drained on a frame after the push and the release on a frame after that.
        // Quit therefore comes more than one frame after escapeDownFrame.
        EXPECT_GT(app.quitFrames[0], escapeDownFrame + 1);
        EXPECT_EQ(app.terminations, 1);
    }
    // The log is read only after the application has gone out of scope, so its closing line has
    // been written.
    const auto lines = readLines("log.txt");
    const int posted = findLine(lines, "Post QUIT message");
    EXPECT_GE(posted, 0);
    EXPECT_GT(findLine(lines, "Application has quit"), posted);
    EXPECT_EQ(lines.back(), "Application has quit");
}

// initiateHook returns false, so the load fails. No frame runs, yet onTerminate still runs once,
// the window handle is null and exactly one box is shown.
TEST(ApplicationGLTest, FailedDemoLoadShowsBoxAndStillTerminates)
{
    ScopedWorkDir work;
    MessageBoxRecorder boxes;
    ScriptedApplication app(smallWindow());
    app.initiateHook = [](ScriptedApplication&) { return false; };
    EXPECT_FALSE(app.run());
    EXPECT_EQ(app.frames, 0);
    EXPECT_EQ(app.terminations, 1);
    EXPECT_EQ(app.getWindowHandle(), nullptr);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Failed to load demo"});
    EXPECT_GE(findLine(readLines("log.txt"), "onInitiate failed"), 0);
}

// The display does not offer this full-screen mode. The application must then keep a 1000 x 700
// window, clear fullscreen in its settings and log why. The hook quits on the first frame.
TEST(ApplicationGLTest, RefusedFullScreenModeFallsBackToWindow)
{
    ScopedWorkDir work;
    ApplicationSettings s = smallWindow();
    s.fullscreen = true;
    s.width = 1000; // Xvfb offers only its own screen size
    s.height = 700;
    ScriptedApplication app(s);
    app.frameHook = [](ScriptedApplication& a) { a.quit(); };
    EXPECT_TRUE(app.run());
    EXPECT_FALSE(app.getSettings().fullscreen);
    EXPECT_EQ(app.getWindowWidth(), 1000);
    EXPECT_EQ(app.getWindowHeight(), 700);
    EXPECT_GE(findLine(readLines("log.txt"), "SDL_SetWindowDisplayMode failed: no 1000 x 700 mode"),
              0);
}

// Mesa reports only the version it is told to: a request for 4.3 then fails for real.
// Mesa offers OpenGL 3.3 at most while this lives; later tests in the same process get 4.3 again.
struct DriverVersion33 {
    // setenv overwrites any value already set, and the destructor unsets the variable.
    DriverVersion33() { setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1); }
    ~DriverVersion33() { unsetenv("MESA_GL_VERSION_OVERRIDE"); }
};

// The real demo is run against a driver capped at 3.3. Context creation must fail once, for 4.3,
// and window creation must fail after it. No second context is ever attempted, and the single box
// carries exactly this text.
TEST(ApplicationGLTest, DriverWithoutRequestedVersionFailsWithoutTryingAnother)
{
    ScopedWorkDir work;
    const DriverVersion33 driver;
    MessageBoxRecorder boxes;
    {
        Halcyon demo;
        EXPECT_FALSE(demo.run());
    }
    const auto lines = readLines("log.txt");
    const int refused = findLine(lines, "SDL_GL_CreateContext failed");
    ASSERT_GE(refused, 0);
    // The check below reads the line after the failure, so that line must exist.
    ASSERT_LT(refused + 1, static_cast<int>(lines.size()));
    const std::string& reason = lines[refused + 1];
    EXPECT_EQ(reason.substr(reason.size() - 8), " for 4.3") << reason;
    EXPECT_GT(findLine(lines, "createWindow failed"), refused);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Create OpenGL context"), std::string::npos) << line;
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Unable to initiate OpenGL 3.3"});
}

// With the driver at 3.3, index 4 must report 1, while 7 and 0 must report 0. Only
// GLEW_VERSION_4_3 may be logged as missing, and GLEW_VERSION_3_3 must appear after it without a
// "Missing" prefix.
TEST(ApplicationGLTest, VersionCheckNamesOnlyTheRequestedFlag)
{
    ScopedWorkDir work;
    const DriverVersion33 driver;
    int missing43 = -1, outOfTable = -1, present33 = -1;
    ScriptedApplication app(smallWindow());
    app.initiateHook = [&](ScriptedApplication& a) {
        // The section marks where the probe's lines start in the log, so the searches below begin
        // there.
        Log::instance()->beginSection("probe");
        missing43 = checkExtensions(4, a.getWindowHandle());
        outOfTable = checkExtensions(7, a.getWindowHandle());
        present33 = checkExtensions(0, a.getWindowHandle());
        Log::instance()->endSection("probe");
        return true;
    };
    app.frameHook = [](ScriptedApplication& a) { a.quit(); };
    EXPECT_TRUE(app.run());
    EXPECT_EQ(missing43, 1);
    EXPECT_EQ(outOfTable, 0);
    EXPECT_EQ(present33, 0);

    const auto lines = readLines("log.txt");
    const int probe = findLine(lines, "[probe]");
    const int missing = findLine(lines, "Missing GLEW_VERSION_4_3", probe);
    ASSERT_GT(missing, probe);
    EXPECT_EQ(lines[missing + 1], "\t[extensions]") << "the flag closes the extension list";
    EXPECT_GT(findLine(lines, "GLEW_VERSION_3_3", missing), missing);
    for (const char* other : {"GLEW_VERSION_4_0", "GLEW_VERSION_4_1", "GLEW_VERSION_4_2",
                              "Missing GLEW_VERSION_3_3"})
        EXPECT_EQ(findLine(lines, other), -1) << other;
}

// What the setup dialog and the command line choose reaches the window and the context. The
// test display has one mode (1280 x 720), a four-sample visual and no swap control.
TEST(ApplicationGLTest, ChosenSettingsTakeEffect)
{
    // Each case changes the small-window settings with choose. It then runs check once, on the
    // first frame, while the window and context exist.
    const struct {
        const char* name;
        std::function<void(ApplicationSettings&)> choose;
        std::function<void(ScriptedApplication&)> check;
    } cases[] = {
        {"a window of the chosen size", [](ApplicationSettings& s) { s.width = 320, s.height = 200; },
         [](ScriptedApplication& a) {
             EXPECT_EQ(a.getWindowWidth(), 320);
             EXPECT_EQ(a.getWindowHeight(), 200);
             EXPECT_FALSE(SDL_GetWindowFlags(a.sdlWindow()) & SDL_WINDOW_FULLSCREEN);
         }},
        {"full screen in the display's mode",
         [](ApplicationSettings& s) { s.fullscreen = true, s.width = 1280, s.height = 720; },
         [](ScriptedApplication& a) {
             EXPECT_TRUE(a.getSettings().fullscreen);
             EXPECT_TRUE(SDL_GetWindowFlags(a.sdlWindow()) & SDL_WINDOW_FULLSCREEN);
         }},
        {"four samples", [](ApplicationSettings& s) { s.samples = 4; },
         [](ScriptedApplication&) {
             GLint samples = 0;
             glGetIntegerv(GL_SAMPLES, &samples);
             EXPECT_EQ(samples, 4);
             EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
         }},
        {"sixteen samples the driver lacks: the basic format", [](ApplicationSettings& s) { s.samples = 16; },
         [](ScriptedApplication&) {
             GLint samples = -1;
             glGetIntegerv(GL_SAMPLES, &samples);
             EXPECT_EQ(samples, 0);
             EXPECT_GE(findLine(readLines("log.txt"), "Trying to find a  pixelformat with 16 x MSAA"), 0);
         }},
        {"vertical sync asked for", [](ApplicationSettings& s) { s.vsync = true; },
         [](ScriptedApplication&) {
             // The display has no swap control, so a request for vertical sync passes either when
             // the interval is 1 or when the log says it was unavailable.
             const bool said = readFile("log.txt").find("Vertical sync not available") != std::string::npos;
             EXPECT_TRUE(SDL_GL_GetSwapInterval() == 1 || said);
         }},
        {"vertical sync off", [](ApplicationSettings& s) { s.vsync = false; },
         [](ScriptedApplication&) {
             // Turning vertical sync off must give interval 0 without logging the unavailable
             // warning.
             EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
             EXPECT_EQ(readFile("log.txt").find("Vertical sync not available"), std::string::npos);
         }},
    };
    // Each case gets its own working directory and application, so log.txt holds only that case's
    // lines. SCOPED_TRACE names the case on failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkDir work;
        ApplicationSettings s = smallWindow();
        c.choose(s);
        ScriptedApplication app(s);
        bool checked = false;
        // The check runs only on the first frame, and every frame calls quit. checked proves that
        // the hook ran at all.
        app.frameHook = [&](ScriptedApplication& a) {
            if (!checked)
                c.check(a);
            checked = true;
            a.quit();
        };
        EXPECT_TRUE(app.run());
        EXPECT_TRUE(checked);
    }
}
