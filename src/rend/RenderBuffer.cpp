// RenderBuffer: framebuffer storage that is never sampled (depth for passes that only test it).
// It shares the texture base for naming and registries; Texture::destroy deletes it as a
// render buffer.
#include "rend/RenderBuffer.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/RenderBuffer";

bool RenderBuffer::create(int32_t newWidth, int32_t newHeight, int32_t newFormat)
{
    width = newWidth;
    height = newHeight;
    destroy(); // creating again replaces the GL render buffer rather than leaking it
    setFormat(newFormat);
    glGenRenderbuffers(1, &glName);
    CHECK_GL("RenderBuffer::create");
    glBindRenderbuffer(GL_RENDERBUFFER, glName);
    CHECK_GL("RenderBuffer::create");
    glRenderbufferStorage(GL_RENDERBUFFER, pixelFormat(format).internalFormat, width, height);
    CHECK_GL("RenderBuffer::create");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    CHECK_GL("RenderBuffer::create");
    return true;
}

bool RenderBuffer::hasStorage()
{
    if (!glName)
        return false;
    GLint storedWidth = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, glName);
    CHECK_GL("RenderBuffer::hasStorage");
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &storedWidth);
    CHECK_GL("RenderBuffer::hasStorage");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    CHECK_GL("RenderBuffer::hasStorage");
    return storedWidth > 0;
}
