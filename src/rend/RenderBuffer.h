// A render buffer: framebuffer storage that is never sampled, so it takes no texture state.
#pragma once

#include "rend/Texture.h"

class RenderBuffer : public Texture {
public:
    RenderBuffer() : Texture(TextureTypeRenderBuffer) {}
    bool create(int32_t width, int32_t height, int32_t format);
    void setTextureState(const TextureState&) override {}
    bool hasStorage() override;

    int32_t width = 0;
    int32_t height = 0;
};
