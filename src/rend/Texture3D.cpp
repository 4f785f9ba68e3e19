// Texture3D: volume textures (voxel grids, noise fields). Nearest filtering by default: voxel
// data is read cell by cell, and blending neighbours would smear it.
#include "rend/Texture3D.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/Texture3D";

bool Texture3D::create(int32_t newWidth, int32_t newHeight, int32_t newDepth, int32_t newFormat)
{
    width = newWidth;
    height = newHeight;
    depth = newDepth;
    TextureState created = generate(newFormat);
    created.minFilter = FilterNearest;
    created.magFilter = FilterNearest;
    setTextureState(created);
    uploadData(nullptr);
    unbind();
    return true;
}

void Texture3D::uploadData(const void* data)
{
    const PixelFormat* pixels = storageFormat();
    if (!pixels)
        return;
    glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(pixels->internalFormat), width, height,
                 depth, 0, pixels->format, pixels->type, data);
    CHECK_GL("Texture3D::uploadData");
}
