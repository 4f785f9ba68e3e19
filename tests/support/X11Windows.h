// Helpers for tests that drive the shipped program on the test display from outside: finding
// its windows, closing one as a window manager does, typing into one, grabbing its picture.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include <sys/types.h>

// Other tests open and close windows on the same display while one searches, so a window may
// vanish between listing and asking for its name: such errors are expected, not fatal.
int ignoreVanishedWindows(Display*, XErrorEvent*);

// The window with this title that belongs to the given process (searched from root down):
// another test may run its own copy of the demo, under the same title, on the same display.
Window findWindowOf(Display* display, Window root, const char* title, pid_t owner);

// What a window manager sends when the user closes a window.
void requestClose(Display* display, Window window);

// Gives the window the keyboard focus and presses and releases the key (an X keysym) there,
// through the XTEST extension, as a person at the keyboard would.
bool typeKey(Display* display, Window window, unsigned long keysym);

// The window's current picture as a PNG (RGB, top row first).
bool grabWindow(Display* display, Window window, const std::string& path);
