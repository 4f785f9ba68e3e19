// Halcyon's setup without the dialog: its presets, what the command line presets over them, the
// wanted anisotropy the textures are filtered with, and the start without a display for GTK.
#include "app/CommandLine.h"
#include "parts/Halcyon.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Makes setup callable from the tests and reads back the anisotropy field that the textures are
// filtered with.
struct SetupOnly : Halcyon {
    using Halcyon::setup;
    float wantedAnisotropy() const { return anisotropy; }
};

} // namespace

TEST(HalcyonSetupTest, TheCommandLinePresetsReachTheSettingsAndTheWantedAnisotropy)
{
    // Each row gives arguments and the settings expected after setup; "--no-setup" alone keeps the
    // presets of 1280x720, 1 sample, anisotropy 1, fullscreen and vsync.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int32_t width, height, samples, anisotropy;
        bool fullscreen, vsync;
    } cases[] = {
        {"the presets", {"--no-setup"}, 1280, 720, 1, 1, true, true},
        {"every option", {"--no-setup", "--windowed", "--size", "800x500", "--no-vsync", "--samples", "4",
                          "--anisotropy", "8"}, 800, 500, 4, 8, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWorkDir work;
        SetupOnly demo;
        demo.setLaunchOptions(parseCommandLine(c.arguments).options);
        ASSERT_TRUE(demo.setup());
        const ApplicationSettings& s = demo.getSettings();
        EXPECT_EQ(s.title, "Orlem / Zarnith");
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.vsync, c.vsync);
        EXPECT_EQ(s.samples, c.samples);
        EXPECT_EQ(s.anisotropy, c.anisotropy);
        // The wanted anisotropy is the setting as a float, so 8 becomes 8.0f.
        EXPECT_EQ(demo.wantedAnisotropy(), static_cast<float>(c.anisotropy));
    }
}

TEST(HalcyonSetupTest, WithoutADisplayForTheDialogTheDemoRunsWithThePresetsAndSaysSo)
{
    ScopedWorkDir work;
    // Without "--no-setup" the dialog is tried, and with both variables gone GTK has no display to
    // open, so setup falls back to the presets with the command line's size laid over them.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    {
        // The demo lives in its own block, so it is gone before log.txt is read.
        SetupOnly demo;
        demo.setLaunchOptions(parseCommandLine({"--size", "1920x1080"}).options);
        ASSERT_TRUE(demo.setup());
        EXPECT_EQ(demo.getSettings().width, 1920);
        EXPECT_EQ(demo.getSettings().height, 1080);
    }
    const auto lines = readLines("log.txt");
    // findLine gives the line's index, which is 0 or more when the line is found.
    EXPECT_GE(findLine(lines, "Setup dialog unavailable (GTK cannot open the display): running with the presets"), 0);
}
