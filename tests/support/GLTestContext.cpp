// GLTestContext: hidden window, core context, GLEW, the call recorder and the log.
#include "support/GLTestContext.h"

#include "core/Log.h"
#include "support/GLCalls.h"

#include <GL/glew.h>

GLTestContext::GLTestContext(int major, int minor, int width, int height)
{
    // The member work has already made a fresh directory current before this body runs, so
    // "log.txt" is this test's own.
    Log::instance()->open("log.txt");
    // Every early return leaves context null, so ok() reports false and REQUIRE_GL_CONTEXT fails
    // the test.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    // Reset first, so attributes set for an earlier context in the same process do not carry over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window = SDL_CreateWindow("korvex gl test", 0, 0, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return;
    context = SDL_GL_CreateContext(window);
    if (!context)
        return;
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
        return;
    }
    // glewInit can leave GL errors pending; draining them lets tests start from no error.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Install comes last, once GLEW's pointers hold this context's entry points.
    GLCalls::install();
}

GLTestContext::~GLTestContext()
{
    GLCalls::stop();
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The body runs before members are destroyed, so the log is closed before work removes its
    // directory.
    Log::destroy();
}
