// The setup dialog as a viewer meets it: halcyon started without options on the test display,
// driven from the keyboard. Run starts the demo at the chosen resolution; Escape (Cancel) ends
// the process with exit code 0 before anything starts. Also: GTK leaves the process locale
// alone, so a scene file read after the dialog still reads "0.5" with a point.
#include "app/SetupDialog.h"
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "support/Processes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// after gtest: Xlib defines None and Bool as macros
#include "support/X11Windows.h"

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <locale.h>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const title = "Orlem / Zarnith";

struct DisplayConnection {
    DisplayConnection()
    {
        XSetErrorHandler(ignoreVanishedWindows);
        display = XOpenDisplay(nullptr);
    }
    ~DisplayConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* display = nullptr;
};

} // namespace

TEST(SetupDialogTest, RunStartsTheDemoAtTheResolutionChosenInTheList)
{
    ScopedWorkDir work;
    DisplayConnection x;
    ASSERT_NE(x.display, nullptr) << "needs a display (make test starts Xvfb)";
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);

    // 640 x 400 is not a mode of the test display (1280 x 720 alone): the list starts with
    // nothing selected, so only the choice below can give the demo 1280 x 720.
    const pid_t child = startProgram(HALCYON_PATH, {"--windowed", "--size", "640x400"});
    Window dialog = 0;
    const bool shown = waitFor([&] { return (dialog = findWindowOf(x.display, DefaultRootWindow(x.display), title, child)); }, 30);
    if (shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        typeKey(x.display, dialog, XK_Home); // the first entry of the list
        // A picture of the dialog with the choice made, for the reviewer, in the build directory
        // (another test's window may cover part of it when tests run side by side).
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(grabWindow(x.display, dialog, std::string(HALCYON_DATA) + "/../setup-dialog.png"));
        EXPECT_EQ(readFile("log.txt").find("Create OpenGL context"), std::string::npos)
            << "nothing starts while the dialog is open";
        typeKey(x.display, dialog, XK_Return);
    }

    Window demo = 0;
    const bool playing = shown && waitFor(
        [&] {
            const std::string log = readFile("log.txt");
            if (log.find("[initiate]") == log.rfind("[initiate]"))
                return false; // not yet playing
            demo = findWindowOf(x.display, DefaultRootWindow(x.display), title, child);
            return demo != 0;
        },
        90);
    XWindowAttributes attributes{};
    if (playing) {
        XGetWindowAttributes(x.display, demo, &attributes);
        requestClose(x.display, demo);
    }
    const int exitCode = exitCodeWithin(child, 60);
    ASSERT_TRUE(shown) << "no dialog window";
    ASSERT_TRUE(playing) << readFile("log.txt");
    EXPECT_EQ(exitCode, 0) << "-2: it did not end";
    EXPECT_EQ(attributes.width, 1280);
    EXPECT_EQ(attributes.height, 720);
    const auto lines = readLines("log.txt");
    EXPECT_GE(findLine(lines, "Settings: 1280 x 720, windowed, vertical sync on, 1 x multisampling, "
                              "1 x anisotropic filtering"), 0);
    EXPECT_GE(findLine(lines, "Create OpenGL context for version 4.3"), 0);
}

TEST(SetupDialogTest, EscapeCancelsWithExitCodeZeroAndNothingStarted)
{
    ScopedWorkDir work;
    DisplayConnection x;
    ASSERT_NE(x.display, nullptr) << "needs a display (make test starts Xvfb)";
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);

    const pid_t child = startProgram(HALCYON_PATH, {});
    Window dialog = 0;
    const bool shown = waitFor([&] { return (dialog = findWindowOf(x.display, DefaultRootWindow(x.display), title, child)); }, 30);
    if (shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        typeKey(x.display, dialog, XK_Escape);
    }
    const int exitCode = exitCodeWithin(child, 30);
    ASSERT_TRUE(shown) << "no dialog window";
    EXPECT_EQ(exitCode, 0) << "-2: it did not end";
    const auto lines = readLines("log.txt");
    EXPECT_GE(findLine(lines, "Setup cancelled: the demo does not start"), 0) << readFile("log.txt");
    for (const char* started : {"Settings:", "Create OpenGL context for version 4.3", "[initiate]"})
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(started), std::string::npos) << line;
}

namespace {

gboolean cancelOpenDialog(gpointer)
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    g_list_free(windows);
    return G_SOURCE_REMOVE;
}

} // namespace

TEST(SetupDialogTest, ASceneReadAfterTheDialogUnderACommaLocaleStillReadsAPoint)
{
    ScopedWorkDir work;
    const char* comma = "de_DE.UTF-8";
    locale_t german = newlocale(LC_ALL_MASK, comma, static_cast<locale_t>(0));
    ASSERT_NE(german, static_cast<locale_t>(0)) << comma << " is not installed (scripts/install-deps makes it)";
    // The fault this guards against is real: under that locale the readers' "%f" stops at the point.
    const locale_t previous = uselocale(german);
    float underComma = 0.0f;
    std::sscanf("0.5", "%f", &underComma);
    uselocale(previous);
    freelocale(german);
    ASSERT_EQ(underComma, 0.0f);

    // A viewer whose desktop speaks German: GTK would take the locale from the environment.
    setenv("LC_ALL", comma, 1);
    ApplicationSettings settings;
    settings.title = "locale";
    settings.width = 1280;
    settings.height = 720;
    g_timeout_add(500, cancelOpenDialog, nullptr);
    const SetupOutcome outcome = runSetupDialog(settings, {{1280, 720, 24}}, "data/none.png");
    unsetenv("LC_ALL");
    ASSERT_EQ(outcome, SetupOutcome::Cancel) << "the dialog opened and closed";
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    std::ofstream("lamp.lws") << "LWSC\n5\n\nAddLight 20000000\nLightIntensity 0.5\n";
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(loader.open("lamp.lws"));
    ASSERT_EQ(loader.getItems().size(), 1u);
    EXPECT_EQ(loader.getItems().front().lightIntensity, 0.5f);
}
