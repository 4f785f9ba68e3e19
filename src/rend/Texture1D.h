// A one-dimensional texture (colour ramps, gradients).
#pragma once

#include "rend/Texture.h"

class Texture1D : public Texture {
public:
    Texture1D() : Texture(TextureType1D) {}
    bool create(int32_t width, int32_t format);
    void uploadData(const void* data); // texture bound by the caller

    int32_t width = 0;
};
