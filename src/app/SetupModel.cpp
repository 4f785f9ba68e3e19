// SetupModel: the mode filter, the preset selection and the controls' rules.
#include "app/SetupModel.h"

#include <algorithm>
#include <cstdio>

namespace {

// 24 and 32 bits a pixel both hold 8 bits a channel.
int32_t channelDepth(int32_t bitsPerPixel)
{
    // Only 32 maps to 24, so a 32-bit mode matches a 24-bit preset and the reverse; other depths
    // must be equal, e.g. 16 with 16.
    return bitsPerPixel == 32 ? 24 : bitsPerPixel;
}

} // namespace

// Slider positions start at 0; a preset of 1 sample or 0 anisotropy disables that slider, and a
// full-screen preset disables always-on-top without clearing it.
SetupModel::SetupModel(const ApplicationSettings& preset)
    : fullscreen(preset.fullscreen), alwaysOnTop(preset.alwaysOnTop),
      alwaysOnTopEnabled(!preset.fullscreen), vsync(preset.vsync),
      samplesEnabled(preset.samples != 1), anisotropyEnabled(preset.anisotropy != 0),
      preset(preset)
{
}

void SetupModel::setModes(const std::vector<Mode>& modes)
{
    entries.clear();
    selected = -1;
    for (const Mode& mode : modes) {
        if (int32_t(entries.size()) >= maxEntries)
            break;
        // Integer division: 1920 × 1080 passes as 1920·9/16 = 1080, 1366 × 768 as 1366·9/16 = 768
        // after truncation, while 1024 × 768 (576 or 640) fails.
        const bool wide = mode.height == mode.width * 9 / 16 || mode.height == mode.width * 10 / 16;
        if (mode.width < 640 || mode.height < 400 || !wide
            || channelDepth(mode.bitsPerPixel) != channelDepth(preset.colorBits))
            continue;
        // Only the entry just before is compared: a size listed twice in a row is kept once, a
        // repeat further apart stays.
        if (!entries.empty() && entries.back().width == mode.width
            && entries.back().height == mode.height)
            continue;
        entries.push_back(mode);
        if (mode.width == preset.width && mode.height == preset.height) // the last one found
            selected = int32_t(entries.size()) - 1;
    }
    // Runs only with no exact match and walks from the end, so it takes the last entry of the
    // preset width; e.g. preset 1920 × 1200 with entries 1280 × 720, 1920 × 1080 selects 1.
    for (int32_t i = 0; selected < 0 && i < int32_t(entries.size()); ++i) {
        const int32_t k = int32_t(entries.size()) - 1 - i;
        if (entries[size_t(k)].width == preset.width)
            selected = k;
    }
}

std::string SetupModel::entryLabel(int32_t i) const
{
    if (i < 0 || i >= int32_t(entries.size()))
        return {};
    char text[32];
    std::snprintf(text, sizeof(text), "%d * %d", entries[size_t(i)].width,
                  entries[size_t(i)].height);
    return text;
}

std::string SetupModel::levelLabel(int32_t position)
{
    char text[16];
    // Out-of-range positions read as the nearest end, e.g. 7 reads "16x".
    std::snprintf(text, sizeof(text), "%dx", levels[std::clamp(position, 0, levelCount - 1)]);
    return text;
}

void SetupModel::select(int32_t entry)
{
    selected = (entry >= 0 && entry < int32_t(entries.size())) ? entry : -1;
}

void SetupModel::setFullscreen(bool on)
{
    fullscreen = on;
    alwaysOnTopEnabled = !on;
    if (on)
        alwaysOnTop = false;
}

void SetupModel::setAlwaysOnTop(bool on)
{
    if (alwaysOnTopEnabled)
        alwaysOnTop = on;
}

void SetupModel::moveSamples(int32_t position)
{
    if (samplesEnabled)
        samplesPosition = std::clamp(position, 0, levelCount - 1);
}

void SetupModel::moveAnisotropy(int32_t position)
{
    if (anisotropyEnabled)
        anisotropyPosition = std::clamp(position, 0, levelCount - 1);
}

void SetupModel::run(ApplicationSettings& settings) const
{
    if (selected >= 0) {
        settings.width = entries[size_t(selected)].width;
        settings.height = entries[size_t(selected)].height;
    }
    settings.fullscreen = fullscreen;
    settings.alwaysOnTop = alwaysOnTop;
    settings.vsync = vsync;
    // Positions start at 0 and every move clamps, so both index within levels.
    settings.samples = levels[samplesPosition];
    settings.anisotropy = levels[anisotropyPosition];
}
