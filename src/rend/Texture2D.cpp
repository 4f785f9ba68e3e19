// Texture2D: two-dimensional textures. Depth formats 4..7 are created with depth comparison on,
// since they serve as shadow maps; "depth_fp32" (10) is read as plain depth and stays without.
#include "rend/Texture2D.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/Texture2D";

bool Texture2D::create(int32_t newWidth, int32_t newHeight, int32_t newFormat)
{
    width = newWidth;
    height = newHeight;
    TextureState created = generate(newFormat);
    created.minFilter = FilterLinear;
    // The integer depth formats are the shadow maps; the float ones are sampled as plain depth.
    created.compare = format >= FormatDepth16 && format <= FormatDepth24Stencil8;
    setTextureState(created);
    uploadData(nullptr);
    unbind();
    return true;
}

void Texture2D::uploadData(const void* data)
{
    const PixelFormat* pixels = storageFormat();
    if (!pixels)
        return;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(pixels->internalFormat), width, height, 0,
                 pixels->format, pixels->type, data);
    CHECK_GL("Texture2D::uploadData");
}

void Texture2D::generateMipMaps()
{
    bind();
    glGenerateMipmap(GL_TEXTURE_2D);
    CHECK_GL("Texture2D::generateMipMaps");
    unbind();
}
