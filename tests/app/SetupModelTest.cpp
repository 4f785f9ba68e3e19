// The setup dialog's rules without a window: the modes offered and the entry selected for the
// preset, the check boxes, the sliders, and what "Run" writes.
#include "app/SetupModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Mode = SetupModel::Mode;

// The preset the model starts from: one sample leaves the samples slider disabled, and anisotropy
// 8 shows that an untouched slider ignores the preset.
ApplicationSettings preset(int32_t width, int32_t height)
{
    ApplicationSettings settings;
    settings.width = width;
    settings.height = height;
    settings.colorBits = 32;
    settings.samples = 1;
    settings.anisotropy = 8;
    settings.fullscreen = false;
    settings.alwaysOnTop = true;
    return settings;
}

} // namespace

TEST(SetupModelTest, OnlyWideModesOfTheDesktopsDepthAreOfferedOnceEach)
{
    const struct {
        Mode mode;
        bool offered;
    } cases[] = {
        {{1280, 1024, 24}, false}, // 5:4
        {{1280, 720, 24}, true},   // 16:9; X11 lists a 32-bit desktop as 24
        {{1280, 720, 24}, false},  // the same as the one before
        {{1280, 800, 32}, true},   // 16:10
        {{1280, 720, 16}, false},  // another depth
        {{640, 360, 24}, false},   // under 400 high
        {{1366, 768, 24}, true},   // 1366 × 9 / 16 = 768 in integers
        {{1920, 1080, 24}, true},
        {{1280, 720, 24}, true},   // again, but not right after itself
    };
    // Modes and expected labels come from the one table, so the expected list keeps the order in
    // which the model should offer entries.
    std::vector<Mode> modes;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        modes.push_back(c.mode);
        if (c.offered)
            expected.push_back(std::to_string(c.mode.width) + " * " + std::to_string(c.mode.height));
    }
    SetupModel model(preset(1920, 1080));
    model.setModes(modes);
    std::vector<std::string> offered;
    for (int32_t i = 0; i < int32_t(model.entries.size()); ++i)
        offered.push_back(model.entryLabel(i));
    EXPECT_EQ(offered, expected);
    // Offered entries are 1280*720, 1280*800, 1366*768, 1920*1080, 1280*720, so the preset 1920 x
    // 1080 sits at index 3.
    EXPECT_EQ(model.selected, 3) << "1920 * 1080";
    SetupModel twice(preset(1280, 720));
    twice.setModes(modes);
    EXPECT_EQ(twice.selected, 4) << "the later of two 1280 * 720";

    // Alternating 1280x720 and 1296x729 (1296 × 9 / 16 = 729) gives 5000 wide modes of one depth,
    // none equal to the one before, so only the cap on entries can limit the list.
    std::vector<Mode> many(5000);
    for (int i = 0; i < 5000; ++i)
        many[size_t(i)] = {1280 + 16 * (i % 2), 720 + 9 * (i % 2), 32};
    // The same model is reused, so setModes must rebuild its entries rather than add to them.
    model.setModes(many);
    EXPECT_EQ(model.entries.size(), size_t(SetupModel::maxEntries));
}

TEST(SetupModelTest, ThePresetSizeOrElseTheLastEntryOfItsWidthIsSelected)
{
    const std::vector<Mode> modes = {
        {1280, 720, 32}, {1280, 800, 32}, {1920, 1080, 32}, {1920, 1200, 32}};
    const struct {
        int32_t width, height, selected;
    } cases[] = {{1280, 800, 1}, {1920, 1000, 3}, {1024, 768, -1}};
    for (const auto& c : cases) {
        SetupModel model(preset(c.width, c.height));
        model.setModes(modes);
        EXPECT_EQ(model.selected, c.selected) << c.width << " x " << c.height;
    }
}

TEST(SetupModelTest, TheControlsStartFromThePresetsAndRunWritesThem)
{
    SetupModel model(preset(1280, 720));
    model.setModes({{1280, 720, 24}, {1920, 1080, 24}});
    EXPECT_FALSE(model.samplesEnabled) << "a preset of 1 sample";
    EXPECT_TRUE(model.anisotropyEnabled);
    EXPECT_EQ(SetupModel::levelLabel(model.samplesPosition), "1x");
    model.moveSamples(3); // disabled: stays
    // Position 9 is past the end of the levels and is clamped to 4, whose label is "16x".
    model.moveAnisotropy(9);
    EXPECT_EQ(model.anisotropyPosition, 4) << "held at the last level";
    EXPECT_EQ(SetupModel::levelLabel(model.anisotropyPosition), "16x");

    EXPECT_TRUE(model.alwaysOnTop);
    // Full screen both unchecks and disables always-on-top, so the later setAlwaysOnTop(true) has
    // no effect.
    model.setFullscreen(true);
    EXPECT_FALSE(model.alwaysOnTop) << "full screen clears always-on-top";
    EXPECT_FALSE(model.alwaysOnTopEnabled);
    model.setAlwaysOnTop(true);
    EXPECT_FALSE(model.alwaysOnTop) << "and keeps it off while checked";
    // Leaving full screen enables the box again but leaves it unchecked.
    model.setFullscreen(false);
    EXPECT_TRUE(model.alwaysOnTopEnabled);
    EXPECT_FALSE(model.alwaysOnTop);
    model.setFullscreen(true);
    model.setVsync(true);
    // Entry 1 is 1920 * 1080, which run must write in place of the preset size.
    model.select(1);

    ApplicationSettings settings = preset(1280, 720);
    model.run(settings);
    EXPECT_EQ(settings.width, 1920);
    EXPECT_EQ(settings.height, 1080);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.alwaysOnTop);
    EXPECT_TRUE(settings.vsync);
    // The samples slider stayed disabled, so run writes one sample.
    EXPECT_EQ(settings.samples, 1);
    EXPECT_EQ(settings.anisotropy, 16);

    // An untouched slider writes its first level: a preset anisotropy of 8 becomes 1.
    SetupModel untouched(preset(1280, 720));
    untouched.setModes({{1280, 720, 24}});
    ApplicationSettings written = preset(1280, 720);
    untouched.run(written);
    EXPECT_EQ(written.anisotropy, 1);
    EXPECT_EQ(written.samples, 1);
}

TEST(SetupModelTest, RunWithNothingOfferedKeepsThePresetSize)
{
    SetupModel model(preset(1280, 720));
    // Neither mode is wide (5:4 and 4:3), so nothing is offered and run has no entry to take a
    // size from.
    model.setModes({{1280, 1024, 24}, {800, 600, 24}});
    ASSERT_TRUE(model.entries.empty());
    EXPECT_EQ(model.selected, -1);
    ApplicationSettings settings = preset(1280, 720);
    model.run(settings);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
}
