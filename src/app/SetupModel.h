// The setup dialog's rules, without a window: which display modes it offers, which entry it
// selects for the preset size, how its check boxes and sliders start and answer, and what "Run"
// writes into the settings ("Cancel" writes nothing). The dialog's view drives one of these, and
// tests drive it directly.
#pragma once

#include "app/Application.h"

#include <cstdint>
#include <string>
#include <vector>

class SetupModel {
public:
    struct Mode {
        int32_t width = 0, height = 0;
        int32_t bitsPerPixel = 0;
    };
    static constexpr int32_t maxEntries = 4096;
    static constexpr int32_t levelCount = 5;
    static constexpr int32_t levels[levelCount] = {1, 2, 4, 8, 16}; // both sliders' values

    // The controls as the preset settings start them; no entries until setModes.
    explicit SetupModel(const ApplicationSettings& preset);

    // The offered entries from the display's modes in the order it lists them: at least
    // 640 x 400, 16:9 or 16:10 in integer arithmetic (height = width × 9 / 16 or × 10 / 16), of
    // the preset's colour depth (24 and 32 bits a pixel are the same 8 bits a channel: X11 lists
    // the usual 32-bit desktop as 24), an entry equal to the one before skipped, at most 4096.
    // Selects the (last) entry of the preset size, or else the last entry of its width, or none.
    void setModes(const std::vector<Mode>& modes);

    // "%d * %d" of entry i.
    std::string entryLabel(int32_t i) const;
    // "%dx" of a slider position's level.
    static std::string levelLabel(int32_t position);

    void select(int32_t entry); // out of range selects nothing
    // Checking full screen unchecks always-on-top and disables it; unchecking enables it again.
    void setFullscreen(bool on);
    void setAlwaysOnTop(bool on); // ignored while disabled
    void setVsync(bool on) { vsync = on; }
    // A position is kept within 0 to 4; a disabled slider does not move.
    void moveSamples(int32_t position);
    void moveAnisotropy(int32_t position);

    // "Run": the size of the selected entry (with none selected the preset size stands: the
    // display offered nothing that fits, and the demo starts at the size it asked for), the
    // three check boxes and both sliders' levels into settings.
    void run(ApplicationSettings& settings) const;

    std::vector<Mode> entries;
    int32_t selected = -1;
    bool fullscreen = false, alwaysOnTop = false, alwaysOnTopEnabled = true, vsync = false;
    bool samplesEnabled = true, anisotropyEnabled = true;
    int32_t samplesPosition = 0, anisotropyPosition = 0;

private:
    ApplicationSettings preset;
};
