// A two-dimensional texture. Depth formats are created with depth comparison on, for shadow
// lookups.
#pragma once

#include "rend/Texture.h"

class Texture2D : public Texture {
public:
    Texture2D() : Texture(TextureType2D) {}
    bool create(int32_t width, int32_t height, int32_t format);
    void uploadData(const void* data); // texture bound by the caller
    void generateMipMaps();

    int32_t width = 0;
    int32_t height = 0;
};
