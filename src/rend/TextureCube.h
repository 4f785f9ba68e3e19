// A cube map. Faces are numbered +X, +Y, +Z, -X, -Y, -Z for uploads and face attachments.
#pragma once

#include "rend/Texture.h"

GLenum cubeFaceToGL(int32_t face);

class TextureCube : public Texture {
public:
    TextureCube() : Texture(TextureTypeCube) {}
    bool create(int32_t width, int32_t height, int32_t format);
    void uploadData(const void* data, int32_t face); // texture bound by the caller

    int32_t width = 0;  // of a face
    int32_t height = 0;
};
