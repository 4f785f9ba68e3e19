// A buffer texture: a view of a buffer object as texels of four floats.
#pragma once

#include "rend/BufferObject.h"
#include "rend/Texture.h"

class TextureBuffer : public Texture {
public:
    TextureBuffer() : Texture(TextureTypeBuffer) {}
    // False, creating nothing, without a buffer.
    bool create(BufferObject* buffer);
    // A buffer texture has no sampling parameters in GL; setting any is an error there.
    void setTextureState(const TextureState&) override {}

    Ref<BufferObject> buffer;
};
