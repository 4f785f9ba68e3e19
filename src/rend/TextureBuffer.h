// A buffer texture: a view of a buffer object as texels of four floats.
#pragma once

#include "rend/BufferObject.h"
#include "rend/Texture.h"

class TextureBuffer : public Texture {
public:
    TextureBuffer() : Texture(TextureTypeBuffer) {}
    bool create(BufferObject* buffer);

    Ref<BufferObject> buffer;
};
