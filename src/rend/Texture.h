// The texture family's base: the pixel-format table, the cached sampling state, the target.
// Setting a format resets the cached swizzle to the format's default (no GL call) so that one-
// and two-channel textures sample as grey (r, r, r, 1) and grey-alpha (r, r, r, g).
#pragma once

#include "core/Object.h"

#include <GL/glew.h>

#include <string>

// Target index: 0 1D, 1 1D array, 2 2D, 3 2D array, 4 2D multisample, 5 2D multisample array,
// 6 3D, 7 cube map, 8 render buffer, 9 buffer, 10 rectangle.
enum TextureType : int32_t {
    TextureType1D = 0, TextureType1DArray = 1, TextureType2D = 2, TextureType2DArray = 3,
    TextureType2DMultisample = 4, TextureType2DMultisampleArray = 5, TextureType3D = 6,
    TextureTypeCube = 7, TextureTypeRenderBuffer = 8, TextureTypeBuffer = 9,
    TextureTypeRectangle = 10,
};
GLenum textureTypeToGL(int32_t type);

struct PixelFormat {
    const char* name;       // description-file name; null for the unnamed formats
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int32_t components;
    int32_t bitsPerPixel;
};
// Formats 0..15 have storage, 16..18 are compressed (never given storage), 19 is "no format".
enum : int32_t { FormatCount = 20, FormatCompressedFirst = 16, NoFormat = 19 };
const PixelFormat& pixelFormat(int32_t format);
// Formats 0..15: the ones the create operations give storage to.
bool formatHasStorage(int32_t format);

// Filter: 0 nearest, 1 linear, 2..5 the mipmap filters. Wrap: 0 edge, 1 repeat, 2 border,
// 3 mirrored repeat. Swizzle: 0 red, 1 green, 2 blue, 3 alpha, 4 one, 5 zero.
GLenum filterToGL(int32_t filter);
GLenum wrapToGL(int32_t wrap);
GLenum swizzleToGL(int32_t swizzle);

struct TextureState {
    int32_t magFilter = 1;
    int32_t minFilter = 4;
    int32_t wrapS = 1, wrapT = 1, wrapR = 1;
    int32_t swizzle[4] = {0, 1, 2, 3};
    bool compare = false;
};

class Texture : public Object {
public:
    explicit Texture(int32_t type) : type(type) {}
    ~Texture() override;

    void bind();
    void unbind();
    // The texture must be bound. Filters and wraps go out only when they differ from the cache;
    // swizzle and compare mode always.
    virtual void setTextureState(const TextureState& state);
    void setFormat(int32_t format);
    void destroy();

    GLenum target() const { return textureTypeToGL(type); }

protected:
    // The shared start of the create operations: sets the format, generates the GL texture and
    // binds it. Answers the cached state (with the format's default swizzle) to adjust and apply.
    TextureState generate(int32_t newFormat);
    // The format's row when it has storage; null for compressed formats and "no format", which
    // have no pixel layout to describe (nothing uploads them).
    const PixelFormat* storageFormat() const;

public:
    std::string name;
    TextureState state;
    int32_t type;
    int32_t format = NoFormat;
    GLuint glName = 0;
};
