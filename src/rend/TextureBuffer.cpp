// TextureBuffer: a buffer object read by shaders as an array of four-float texels. It holds a
// handle to the buffer, so the storage it views lives at least as long as the view.
#include "rend/TextureBuffer.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/TextureBuffer";

bool TextureBuffer::create(BufferObject* viewed)
{
    if (!viewed)
        return false;
    buffer = viewed;
    generate(FormatRGBA32F);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, viewed->name);
    CHECK_GL("TextureBuffer::create");
    unbind();
    return true;
}
