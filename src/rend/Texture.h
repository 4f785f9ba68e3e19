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
// The rows of the pixel-format table, named after their GL internal formats (the description
// words are the table's names column): append, never reorder. The rows before
// FormatCompressedFirst have storage; the compressed ones are never given any.
enum TextureFormat : int32_t {
    FormatR8 = 0, FormatRG8, FormatRGB8, FormatRGBA8, FormatDepth16, FormatDepth24, FormatDepth32,
    FormatDepth24Stencil8, FormatR16F, FormatR32F, FormatDepth32F, FormatRGBA16F, FormatRGBA32F,
    FormatRGB32F, FormatRG32F, FormatDepth32FStencil8,
    FormatDXT1 = 16, FormatDXT3, FormatDXT5,
    NoFormat = 19,
    FormatCount = 20, FormatCompressedFirst = FormatDXT1,
};
const PixelFormat& pixelFormat(int32_t format);
// The formats before FormatCompressedFirst: the ones the create operations give storage to.
bool formatHasStorage(int32_t format);

// Sampling values, each enum in the order of its table in Texture.cpp; samplers use the filter
// and wrap tables too.
enum TextureFilter : int32_t {
    FilterNearest = 0, FilterLinear, FilterNearestMipmapNearest, FilterLinearMipmapNearest,
    FilterNearestMipmapLinear, FilterLinearMipmapLinear,
};
enum TextureWrap : int32_t {
    WrapClampToEdge = 0, WrapRepeat, WrapClampToBorder, WrapMirroredRepeat,
};
enum TextureSwizzle : int32_t {
    SwizzleRed = 0, SwizzleGreen, SwizzleBlue, SwizzleAlpha, SwizzleOne, SwizzleZero,
};
GLenum filterToGL(int32_t filter);
GLenum wrapToGL(int32_t wrap);
GLenum swizzleToGL(int32_t swizzle);

struct TextureState {
    int32_t magFilter = FilterLinear;
    int32_t minFilter = FilterNearestMipmapLinear;
    int32_t wrapS = WrapRepeat, wrapT = WrapRepeat, wrapR = WrapRepeat;
    int32_t swizzle[4] = {SwizzleRed, SwizzleGreen, SwizzleBlue, SwizzleAlpha};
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
    // Whether the driver gave the texture storage: the create operations always answer true, and
    // a refused allocation only shows as a level 0 of 0 x 0 after a logged GL error. Binds.
    virtual bool hasStorage();
    // Binds; level is clamped to at least 1 by the caller (DeviceLimits says whether it applies).
    void setAnisotropy(float level);
    // Binds; builds every level below 0 from level 0.
    void generateMipMaps();
    // Row alignment of the pixel data the next uploads read (1: rows tightly packed).
    static void setUnpackAlignment(int32_t bytes);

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
