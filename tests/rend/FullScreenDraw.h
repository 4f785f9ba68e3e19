// A full-screen triangle drawn by a tiny program compiled with raw GL calls, so the texture,
// framebuffer and query tests see what the GL really samples and counts without leaning on the
// engine's own program classes. Needs a current context.
#pragma once

#include "rend/Framebuffer.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>

class FullScreenDraw {
public:
    // The default fragment stage writes the centre texel of the 2D texture on unit 0.
    FullScreenDraw();
    ~FullScreenDraw();

    bool ok() const { return program != 0; }
    // One triangle covering the viewport.
    void draw();

    GLuint program = 0;
    GLuint vertexArray = 0;
};

// A complete framebuffer drawing into one "rgba_8888" texture on colour 0.
Ref<Framebuffer> colourTarget(int32_t width, int32_t height);

// The RGBA8 pixel at (x, y) of the framebuffer bound for reading, from its colour attachment 0.
std::array<int, 4> readPixel(GLuint framebuffer, int x, int y);
