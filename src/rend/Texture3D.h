// A three-dimensional texture (volumes, voxel grids, noise fields); nearest filtering by default.
#pragma once

#include "rend/Texture.h"

class Texture3D : public Texture {
public:
    Texture3D() : Texture(TextureType3D) {}
    bool create(int32_t width, int32_t height, int32_t depth, int32_t format);
    void uploadData(const void* data); // texture bound by the caller

    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
};
