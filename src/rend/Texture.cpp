// Texture: the pixel-format table and the filter, wrap and swizzle tables shared by every
// texture kind, plus the cached sampling state. The cache mirrors what the GL texture holds, so
// its defaults are the context's; setFormat rewrites only the cached swizzle, and the next
// setTextureState sends it.
#include "rend/Texture.h"

#include "rend/DeviceError.h"

#include <iterator>

static const char* const sourceUnit = "src/rend/Texture";

namespace {

const GLenum textureTypes[] = {
    GL_TEXTURE_1D, GL_TEXTURE_1D_ARRAY, GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY,
    GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_3D,
    GL_TEXTURE_CUBE_MAP, GL_RENDERBUFFER, GL_TEXTURE_BUFFER, GL_TEXTURE_RECTANGLE,
};

const PixelFormat pixelFormats[FormatCount] = {
    {"red_8", GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 8},
    {"red_green_88", GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 16},
    {"rgb_888", GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, 24},
    {"rgba_8888", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 32},
    {"depth_16", GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1, 16},
    {"depth_24", GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, 1, 24},
    {"depth_32", GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, 1, 32},
    {"depth_stencil_24_8", GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 2, 32},
    {"red_fp16", GL_R16F, GL_RED, GL_HALF_FLOAT, 1, 16},
    {"red_fp32", GL_R32F, GL_RED, GL_FLOAT, 1, 32},
    {"depth_fp32", GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 1, 32},
    {"rgba_fp16", GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, 64},
    {"rgba_fp32", GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, 128},
    {"rgb_fp32", GL_RGB32F, GL_RGB, GL_FLOAT, 3, 96},
    {"red_green_fp32", GL_RG32F, GL_RG, GL_FLOAT, 2, 64},
    {"depth_stencil_fp32_8", GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL,
     GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 2, 40},
    {nullptr, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 0},
    {nullptr, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 0},
    {nullptr, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 0},
    {nullptr, 0, 0, 0, 0, 0},
};

const GLenum filters[] = {
    GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
    GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR,
};
const GLenum wraps[] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT};
const GLenum swizzles[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ONE, GL_ZERO};
const GLenum swizzleParameters[] = {
    GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A,
};
// One name per row: a name added in Texture.h without its row here would map to GL_NONE.
static_assert(std::size(textureTypes) == TextureTypeRectangle + 1, "texture type rows");
static_assert(std::size(filters) == FilterLinearMipmapLinear + 1, "filter rows");
static_assert(std::size(wraps) == WrapMirroredRepeat + 1, "wrap rows");
static_assert(std::size(swizzles) == SwizzleZero + 1, "swizzle rows");

// Indices come from description files and records; anything outside a table maps to 0 (GL_NONE),
// which the driver rejects with a logged error instead of reading past the table.
template <size_t N>
GLenum lookup(const GLenum (&table)[N], int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : 0;
}

// The swizzle a format samples with by default: one- and two-channel colour formats read as
// grey (and grey-alpha), depth as grey. False for formats that keep whatever swizzle they had.
bool defaultSwizzle(int32_t format, int32_t (&swizzle)[4])
{
    auto set = [&](int32_t r, int32_t g, int32_t b, int32_t a) {
        swizzle[0] = r; swizzle[1] = g; swizzle[2] = b; swizzle[3] = a;
        return true;
    };
    const int32_t r = SwizzleRed, g = SwizzleGreen, b = SwizzleBlue, a = SwizzleAlpha;
    switch (format) {
    case FormatR8: case FormatR16F: case FormatR32F: return set(r, r, r, SwizzleOne);
    case FormatRG8: case FormatRG32F: return set(r, r, r, g);
    case FormatRGB8: case FormatRGB32F: return set(r, g, b, SwizzleOne);
    case FormatRGBA8: case FormatRGBA16F: case FormatRGBA32F: return set(r, g, b, a);
    case FormatDepth16: case FormatDepth24: case FormatDepth32: case FormatDepth24Stencil8:
        return set(r, r, r, r);
    default: return false;
    }
}

} // namespace

GLenum textureTypeToGL(int32_t type) { return lookup(textureTypes, type); }

const PixelFormat& pixelFormat(int32_t format)
{
    return format >= 0 && format < FormatCount ? pixelFormats[format] : pixelFormats[NoFormat];
}

bool formatHasStorage(int32_t format) { return format >= 0 && format < FormatCompressedFirst; }

GLenum filterToGL(int32_t filter) { return lookup(filters, filter); }
GLenum wrapToGL(int32_t wrap) { return lookup(wraps, wrap); }
GLenum swizzleToGL(int32_t swizzle) { return lookup(swizzles, swizzle); }

Texture::~Texture() { destroy(); }

void Texture::bind()
{
    glBindTexture(target(), glName);
    CHECK_GL("Texture::bind");
}

void Texture::unbind()
{
    glBindTexture(target(), 0);
    CHECK_GL("Texture::unbind");
}

void Texture::setTextureState(const TextureState& newState)
{
    const GLenum glTarget = target();
    const struct {
        GLenum parameter;
        int32_t cached, wanted;
        GLenum (*toGL)(int32_t);
    } changes[] = {
        {GL_TEXTURE_MAG_FILTER, state.magFilter, newState.magFilter, filterToGL},
        {GL_TEXTURE_MIN_FILTER, state.minFilter, newState.minFilter, filterToGL},
        {GL_TEXTURE_WRAP_S, state.wrapS, newState.wrapS, wrapToGL},
        {GL_TEXTURE_WRAP_T, state.wrapT, newState.wrapT, wrapToGL},
        {GL_TEXTURE_WRAP_R, state.wrapR, newState.wrapR, wrapToGL},
    };
    for (const auto& change : changes) {
        if (change.cached == change.wanted)
            continue;
        glTexParameteri(glTarget, change.parameter, static_cast<GLint>(change.toGL(change.wanted)));
        CHECK_GL("Texture::setTextureState");
    }
    // Swizzles go out every time: setFormat changes the cached ones without telling GL.
    if (formatHasStorage(format)) {
        for (int i = 0; i < 4; ++i) {
            glTexParameteri(glTarget, swizzleParameters[i],
                            static_cast<GLint>(swizzleToGL(newState.swizzle[i])));
            CHECK_GL("Texture::setTextureState");
        }
    }
    glTexParameteri(glTarget, GL_TEXTURE_COMPARE_MODE,
                    newState.compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    CHECK_GL("Texture::setTextureState");
    if (newState.compare) {
        glTexParameteri(glTarget, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
        CHECK_GL("Texture::setTextureState");
    }
    state = newState;
}

void Texture::setFormat(int32_t newFormat)
{
    // An index outside the table would later be read as a table row; keep it as "no format".
    format = newFormat >= 0 && newFormat < FormatCount ? newFormat : NoFormat;
    defaultSwizzle(format, state.swizzle);
}

TextureState Texture::generate(int32_t newFormat)
{
    // Creating again replaces the GL texture; the cache must then describe the fresh one, or
    // setTextureState would skip values the new texture does not hold.
    destroy();
    state = TextureState();
    setFormat(newFormat);
    glGenTextures(1, &glName);
    CHECK_GL("Texture::create");
    bind();
    return state;
}

const PixelFormat* Texture::storageFormat() const
{
    return formatHasStorage(format) ? &pixelFormat(format) : nullptr;
}

void Texture::destroy()
{
    if (!glName)
        return;
    if (type == TextureTypeRenderBuffer) {
        glDeleteRenderbuffers(1, &glName);
        CHECK_GL("Texture::destroy");
    } else {
        glDeleteTextures(1, &glName);
        CHECK_GL("Texture::destroy");
    }
    glName = 0;
}

bool Texture::hasStorage()
{
    if (!glName)
        return false;
    // A cube map's storage shows in its faces, not in the cube target itself.
    const GLenum levelTarget = type == TextureTypeCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target();
    GLint width = 0;
    bind();
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_WIDTH, &width);
    CHECK_GL("Texture::hasStorage");
    unbind();
    return width > 0;
}

void Texture::setAnisotropy(float level)
{
    bind();
    glTexParameterf(target(), GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
    CHECK_GL("Texture::setAnisotropy");
    unbind();
}

void Texture::generateMipMaps()
{
    bind();
    glGenerateMipmap(target());
    CHECK_GL("Texture::generateMipMaps");
    unbind();
}

void Texture::setUnpackAlignment(int32_t bytes)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, bytes);
    CHECK_GL("Texture::setUnpackAlignment");
}
