// ApplicationSDL: the lifecycle (run, initiate, terminate), the one-event pump and the key
// translation. Window and context creation live in ApplicationSDLWindow.cpp.
#include "app/ApplicationSDL.h"

#include "core/Log.h"
#include "app/MessageBox.h"

#include <GL/glew.h>

ApplicationSDL::~ApplicationSDL()
{
    destroyGLContext();
    destroyWindow();
}

bool ApplicationSDL::run()
{
    if (!setup())
        return false;
    if (!initiate())
        return false;

    while (processMessages())
        onUpdate();

    terminate();
    destroyGLContext();
    destroyWindow();
    Log::instance()->writeLine("Application has quit");
    return true;
}

bool ApplicationSDL::initiate()
{
    Log* log = Log::instance();
    if (!createWindow()) {
        log->writeLine("createWindow failed");
        // A driver without the requested version refuses the context; say so rather than
        // vanish without a word.
        if (glContextRefused)
            showWarningBox("Unable to initiate OpenGL 3.3");
        return false;
    }

    glewExperimental = GL_TRUE;
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        log->writeLine("Unable to initiate GLEW");
        log->writeLine(reinterpret_cast<const char*>(glewGetErrorString(glewResult)));
        showWarningBox("Unable to initiate GLEW");
        destroyGLContext();
        destroyWindow();
        return false;
    }

    if (checkExtensions(settings.glVersion, window) != 0) {
        log->writeLine("checkExtensions failed");
        // The text names 3.3 whatever version was asked for: it is the floor the engine needs.
        showWarningBox("Unable to initiate OpenGL 3.3");
        destroyGLContext();
        destroyWindow();
        return false;
    }

    if (settings.samples > 1)
        glEnable(GL_MULTISAMPLE);
    if (settings.sRGB)
        glEnable(GL_FRAMEBUFFER_SRGB);
    if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync)
        log->printf("Vertical sync not available: %s", SDL_GetError());
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_NICEST);

    // glewInit on a core context leaves an error behind (it asks for the extension string the
    // old way); drop whatever is pending so the first checked call does not report it.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    if (onInitiate())
        return true;

    log->writeLine("onInitiate failed");
    showWarningBox("Failed to load demo");
    onTerminate();
    destroyGLContext();
    destroyWindow();
    return false;
}

void ApplicationSDL::terminate()
{
    onTerminate();
}

bool ApplicationSDL::processMessages()
{
    // One event per call, so the main loop alternates one event and one frame. A long queue
    // therefore drains over many frames; the demo relies on frames never stalling for input.
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return true;
    if (event.type == SDL_QUIT)
        return false;
    handleEvent(event);
    return true;
}

void ApplicationSDL::swapBuffers()
{
    if (window && glContext)
        SDL_GL_SwapWindow(window);
}

void ApplicationSDL::quit()
{
    if (!window)
        return;
    Log::instance()->writeLine("Post QUIT message");
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

SDL_Window* ApplicationSDL::getWindowHandle()
{
    return window;
}

namespace {

int mouseButton(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

} // namespace

void ApplicationSDL::handleEvent(const SDL_Event& event)
{
    if (window && event.type == SDL_WINDOWEVENT && event.window.windowID != SDL_GetWindowID(window))
        return;

    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The system's close (window manager, Alt+F4) goes through quit like Escape does.
            Log::instance()->writeLine("Got CLOSE message");
            quit();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            onResize(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            onActivate();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onDeactivate();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        onKeyDown(translateKey(event.key.keysym.sym, event.key.keysym.mod), 1);
        break;
    case SDL_KEYUP:
        onKeyUp(translateKey(event.key.keysym.sym, event.key.keysym.mod), 1);
        break;
    case SDL_MOUSEMOTION:
        onMouseMove(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (int button = mouseButton(event.button.button))
            onMouseDown(event.button.x, event.button.y, button);
        break;
    case SDL_MOUSEBUTTONUP:
        if (int button = mouseButton(event.button.button))
            onMouseUp(event.button.x, event.button.y, button);
        break;
    case SDL_MOUSEWHEEL: {
        // The wheel arrives as a press of button 5 (away from the user) or 4 (towards).
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                          : event.wheel.y;
        onMouseDown(x, y, delta > 0 ? 5 : 4);
        break;
    }
    default:
        break;
    }
}

int translateKey(SDL_Keycode key, Uint16 modifiers)
{
    switch (key) {
    case SDLK_UP: return 273;
    case SDLK_DOWN: return 274;
    case SDLK_RIGHT: return 275;
    case SDLK_LEFT: return 276;
    case SDLK_INSERT: return 277;
    case SDLK_HOME: return 278;
    case SDLK_END: return 279;
    case SDLK_PAGEUP: return 280;
    case SDLK_PAGEDOWN: return 281;
    case SDLK_DELETE: return 127;
    case SDLK_RSHIFT: return 303;
    case SDLK_LSHIFT: return 304;
    case SDLK_RCTRL: return 305;
    case SDLK_LCTRL: return 306;
    default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 282 + (key - SDLK_F1);

    const bool numLock = (modifiers & KMOD_NUM) != 0;
    switch (key) {
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_ENTER: return '\r';
    case SDLK_KP_PERIOD: return numLock ? '.' : 0;
    case SDLK_KP_0: return numLock ? '0' : 0;
    default: break;
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return numLock ? '1' + (key - SDLK_KP_1) : 0;

    // Keys that type nothing carry the scancode bit; everything else is the layout's character.
    if ((key & SDLK_SCANCODE_MASK) || key <= 0 || key > 0xFFFF)
        return 0;
    if (key >= 'a' && key <= 'z') {
        if (modifiers & KMOD_CTRL)
            return key - 'a' + 1;
        const bool upper = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
        return upper ? key - 'a' + 'A' : key;
    }
    return key;
}
