// TextureCube: cube maps, clamped to the edge on all three axes so faces meet without seams.
// Faces are numbered +X, +Y, +Z, -X, -Y, -Z, which is not GL's own order (+X, -X, +Y, ...).
#include "rend/TextureCube.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/TextureCube";

namespace {
const GLenum cubeFaces[] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};
enum : int32_t { CubeFaceCount = 6 };
} // namespace

// A face outside 0..5 gives 0, which GL rejects with a logged error.
GLenum cubeFaceToGL(int32_t face)
{
    return face >= 0 && face < CubeFaceCount ? cubeFaces[face] : 0;
}

bool TextureCube::create(int32_t newWidth, int32_t newHeight, int32_t newFormat)
{
    width = newWidth;
    height = newHeight;
    TextureState created = generate(newFormat);
    created.minFilter = FilterLinear;
    created.wrapS = created.wrapT = created.wrapR = WrapClampToEdge;
    setTextureState(created);
    for (int32_t face = 0; face < CubeFaceCount; ++face)
        uploadData(nullptr, face);
    unbind();
    return true;
}

void TextureCube::uploadData(const void* data, int32_t face)
{
    const PixelFormat* pixels = storageFormat();
    if (!pixels)
        return;
    glTexImage2D(cubeFaceToGL(face), 0, static_cast<GLint>(pixels->internalFormat), width, height,
                 0, pixels->format, pixels->type, data);
    CHECK_GL("TextureCube::uploadData");
}
