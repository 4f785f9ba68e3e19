// Texture1D: one-dimensional textures (colour ramps, gradients), linear in both directions.
#include "rend/Texture1D.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/Texture1D";

bool Texture1D::create(int32_t newWidth, int32_t newFormat)
{
    // Width must be set before uploadData, which reads it.
    width = newWidth;
    TextureState created = generate(newFormat);
    // A linear min filter replaces the default mipmap filter, since only level 0 is ever allocated
    // here.
    created.minFilter = FilterLinear;
    setTextureState(created);
    // Null data allocates level 0 without filling it. Formats without storage allocate nothing.
    uploadData(nullptr);
    unbind();
    return true;
}

void Texture1D::uploadData(const void* data)
{
    const PixelFormat* pixels = storageFormat();
    if (!pixels)
        return;
    glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(pixels->internalFormat), width, 0,
                 pixels->format, pixels->type, data);
    CHECK_GL("Texture1D::uploadData");
}
