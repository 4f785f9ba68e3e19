// ApplicationSDL: the window, the full-screen mode and the GL context. The context is created
// for exactly the configured version, core profile and forward compatible; no other version is
// ever tried, so a driver that lacks it fails the start with the version named in the log.
#include "app/ApplicationSDL.h"

#include "core/Log.h"

namespace {

// The framebuffer of the window is chosen when the window is created, so the attributes that
// describe it are set before that. Without `extended` the multisample and sRGB requests are
// left out: the basic format every driver has.
void setPixelFormatAttributes(const ApplicationSettings& settings, bool extended)
{
    const int channelBits = settings.colorBits >= 24 ? 8 : 5;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, settings.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);

    if (extended) {
        Log::instance()->printf("Trying to find a %s pixelformat with %d x MSAA",
                                settings.sRGB ? "sRGB" : "", settings.samples);
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, settings.sRGB ? 1 : 0);
        // A single sample is asked for as no multisample buffer: drivers that have no
        // one-sample formats would otherwise refuse an sRGB request outright.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, settings.samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, settings.samples > 1 ? settings.samples : 0);
    }

    int major = 3, minor = 3;
    glVersionNumbers(settings.glVersion, major, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

} // namespace

bool ApplicationSDL::createWindow()
{
    Log* log = Log::instance();

    // Only our own quit ends the loop; a close request arrives as a window event first.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log->printf("SDL_InitSubSystem failed: %s", SDL_GetError());
            return false;
        }
        videoStarted = true;
    }

    // Borderless in both modes, like a popup: the demo has no caption to drag.
    const auto create = [this] {
        return SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                SDL_WINDOWPOS_UNDEFINED, settings.width, settings.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    };
    const bool extended = settings.sRGB || settings.samples > 1;
    setPixelFormatAttributes(settings, extended);
    window = create();
    // A driver without the multisampled or sRGB format asked for: the basic format stays, so
    // the demo still starts (without the extra samples) rather than not at all.
    if (!window && extended) {
        log->printf("No pixel format with %d x MSAA%s (%s): using the basic one", settings.samples,
                    settings.sRGB ? " and sRGB" : "", SDL_GetError());
        setPixelFormatAttributes(settings, false);
        window = create();
    }
    if (!window) {
        log->printf("SDL_CreateWindow failed: %s", SDL_GetError());
        return false;
    }

    if (settings.fullscreen)
        settings.fullscreen = changeDisplayMode(settings.width, settings.height,
                                                settings.colorBits);
    if (settings.fullscreen)
        SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowAlwaysOnTop(window, (settings.fullscreen || settings.alwaysOnTop) ? SDL_TRUE
                                                                                   : SDL_FALSE);

    if (!createGLContext()) {
        log->writeLine("createGLContext failed");
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }

    SDL_ShowWindow(window);
    if (!settings.showCursor)
        SDL_ShowCursor(SDL_DISABLE);
    // The demo must not be blanked by the screen saver or monitor power-off while it plays.
    SDL_DisableScreenSaver();

    int clientWidth = 0, clientHeight = 0;
    SDL_GL_GetDrawableSize(window, &clientWidth, &clientHeight);
    onResize(clientWidth, clientHeight);

    // Give the display time to settle after a mode change.
    if (settings.fullscreen)
        SDL_Delay(2000);
    return true;
}

bool ApplicationSDL::changeDisplayMode(int width, int height, int bits)
{
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode wanted{};
    wanted.format = bits >= 24 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)
        || closest.w != width || closest.h != height) {
        Log::instance()->printf("SDL_SetWindowDisplayMode failed: no %d x %d mode", width, height);
        return false;
    }
    if (SDL_SetWindowDisplayMode(window, &closest) != 0
        || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        Log::instance()->printf("SDL_SetWindowDisplayMode failed: %s", SDL_GetError());
        SDL_SetWindowFullscreen(window, 0);
        return false;
    }
    return true;
}

bool ApplicationSDL::createGLContext()
{
    Log* log = Log::instance();
    int major = 3, minor = 3;
    glVersionNumbers(settings.glVersion, major, minor);

    glContext = SDL_GL_CreateContext(window);
    glContextRefused = !glContext;
    if (!glContext) {
        log->writeLine("SDL_GL_CreateContext failed");
        log->printf("%s for %d.%d", SDL_GetError(), major, minor);
        return false;
    }
    if (SDL_GL_MakeCurrent(window, glContext) != 0) {
        log->printf("SDL_GL_MakeCurrent failed: %s", SDL_GetError());
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
        return false;
    }
    log->printf("Create OpenGL context for version %d.%d", major, minor);
    return true;
}

void ApplicationSDL::destroyGLContext()
{
    if (!glContext || !window)
        return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
}

void ApplicationSDL::destroyWindow()
{
    if (window) {
        if (!settings.showCursor)
            SDL_ShowCursor(SDL_ENABLE);
        Log::instance()->writeLine("Got DESTROY message");
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_EnableScreenSaver();
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
}
