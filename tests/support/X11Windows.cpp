// X11 helpers for the tests that drive the shipped program from outside.
#include "support/X11Windows.h"

#include "ImageWriter.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <vector>

// An Xlib error handler that returns 0 lets the program go on past the error instead of the
// default handler exiting, which suits walks where windows can vanish between requests.
int ignoreVanishedWindows(Display*, XErrorEvent*)
{
    return 0;
}

namespace {

long windowProcess(Display* display, Window window)
{
    // With only_if_exists True, None means no client has set this atom, so no window can carry a
    // pid.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success && data) {
        // Xlib returns 32-bit format data as an array of long, so it is read as long.
        if (format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

} // namespace

// Walks the tree depth first and returns the first window whose name equals title and whose
// _NET_WM_PID equals owner, or 0; a window with the same title from another process is skipped.
Window findWindowOf(Display* display, Window root, const char* title, pid_t owner)
{
    char* name = nullptr;
    if (XFetchName(display, root, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match && windowProcess(display, root) == owner)
            return root;
    }
    Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findWindowOf(display, children[i], title, owner);
        if (children)
            XFree(children);
    }
    return found;
}

void requestClose(Display* display, Window window)
{
    // The same WM_PROTOCOLS / WM_DELETE_WINDOW message a window manager sends for its close
    // button; with an empty event mask, XSendEvent delivers it to the client that created the
    // window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Flushes so the request leaves now; nothing waits for the program to act on it.
    XFlush(display);
}

bool typeKey(Display* display, Window window, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    // Keycode 0 means the keysym is not on the current keyboard map.
    if (code == 0)
        return false;
    // XTest events go to the focused window, so focus is set before the press and release.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

bool grabWindow(Display* display, Window window, const std::string& path)
{
    XWindowAttributes attributes{};
    // Only a viewable window can be read; XGetImage fails on one that is not.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(attributes.width) * attributes.height * 3);
    // Scales a masked field to 0..255: mask 0xF800 gives shift 11 and top 31, so a field of 31
    // gives 255 and 16 gives 16 * 255 / 31 = 131.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask)
            return uint8_t(0);
        int shift = 0;
        // The loop ends because a nonzero mask has a set bit.
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long top = mask >> shift;
        return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
    };
    // Rows run from top to bottom, 3 bytes per pixel, in the layout writePNG is given.
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * attributes.width + x) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    return tools::writePNG(path, attributes.width, attributes.height, 3, rgb.data());
}
