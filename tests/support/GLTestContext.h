// A GL test's world: a private working directory with its own "log.txt", a hidden window with a
// core-profile context made current, GLEW initialised and the GL call recorder installed.
#pragma once

#include "support/TestSupport.h"

#include <SDL.h>

#include <string>

class GLTestContext {
public:
    explicit GLTestContext(int major = 4, int minor = 3, int width = 64, int height = 64);
    ~GLTestContext();

    bool ok() const { return context != nullptr; }
    // The log so far ("log.txt" of the working directory; every line is flushed).
    std::string logText() const { return readFile("log.txt"); }
    std::vector<std::string> logLines() const { return readLines("log.txt"); }

    ScopedWorkDir work;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// Use at the top of a GL test.
#define REQUIRE_GL_CONTEXT(gl) ASSERT_TRUE((gl).ok()) << "needs a display with OpenGL (make test starts Xvfb)"
