// Application: settings and the log's lifetime.
#include "app/Application.h"

#include "core/Log.h"

void glVersionNumbers(int32_t glVersion, int& major, int& minor)
{
    static const int versions[5][2] = {{3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
    // An out-of-range setting falls back to index 0, so a glVersion of 7 or -1 asks for 3.3, the
    // same as 0.
    const int index = (glVersion >= 0 && glVersion < 5) ? glVersion : 0;
    major = versions[index][0];
    minor = versions[index][1];
}

// A field overrides the preset only when set: negative flags and zero levels keep it, and a size
// applies only when both sides are positive.
void LaunchOptions::applyTo(ApplicationSettings& settings) const
{
    if (fullscreen >= 0)
        settings.fullscreen = fullscreen != 0;
    if (vsync >= 0)
        settings.vsync = vsync != 0;
    if (width > 0 && height > 0) {
        settings.width = width;
        settings.height = height;
    }
    if (samples > 0)
        settings.samples = samples;
    if (anisotropy > 0)
        settings.anisotropy = anisotropy;
}

Application::Application()
{
    Log::instance()->open();
}

Application::~Application()
{
    Log::destroy();
}
