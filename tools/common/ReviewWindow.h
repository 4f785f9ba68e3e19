// The window the review and capture tools run the demo in: a plain window of the chosen size,
// never full screen, on top or waiting for the display, with the pointer left alone.
#pragma once

#include "app/Application.h"

namespace tools {

inline void useReviewWindow(ApplicationSettings& settings, int width, int height)
{
    settings.fullscreen = false;
    settings.alwaysOnTop = false;
    settings.showCursor = true;
    settings.vsync = false;
    settings.width = width;
    settings.height = height;
}

} // namespace tools
