// Textures on a real context: every format with storage in every kind that can hold it, what the
// GL samples through the default swizzle, depth comparison on shadow formats, compressed formats
// left empty, the texture-state cache, cube face order, buffer views and deletion.
#include "FullScreenDraw.h"
#include "rend/Registries.h"
#include "rend/BufferObject.h"
#include "rend/RenderBuffer.h"
#include "rend/Texture1D.h"
#include "rend/Texture2D.h"
#include "rend/Texture3D.h"
#include "rend/TextureBuffer.h"
#include "rend/TextureCube.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using GLCalls::glCall;

namespace {

// Reads a level parameter of whatever texture is bound to target. Starting at -1 separates a
// failed query from a real width of 0, which the compressed-format test expects.
GLint levelParameter(GLenum target, GLenum parameter, GLint level = 0)
{
    GLint value = -1;
    glGetTexLevelParameteriv(target, level, parameter, &value);
    return value;
}

// Reads a texture parameter of the texture bound to target, with the same -1 guard.
GLint textureParameter(GLenum target, GLenum parameter)
{
    GLint value = -1;
    glGetTexParameteriv(target, parameter, &value);
    return value;
}

// Classifies by the transfer format in the pixelFormat table, so depth-stencil formats count as
// depth too. The first test uses it to skip 3D.
bool isDepthFormat(int32_t format)
{
    return pixelFormat(format).format == GL_DEPTH_COMPONENT
           || pixelFormat(format).format == GL_DEPTH_STENCIL;
}

// One texture kind: how to create it at 4 x 2 (x 3), and the target whose level 0 holds storage.
struct Kind {
    const char* name;
    // Queried right after create to check that create leaves nothing bound on the active unit.
    GLenum binding;
    // The cube uses one face target because per-level queries need a face rather than
    // GL_TEXTURE_CUBE_MAP. The other kinds use their own target.
    GLenum levelTarget;
    // Builds the texture with width 4 and records a failed create as a test failure. The caller
    // takes the pointer into a Ref.
    std::function<Texture*(int32_t format)> create;
};

const std::vector<Kind>& kinds()
{
    // Built once on first use. The lambdas capture nothing, so every test can share them. The
    // order 1D, 2D, 3D, cube is relied on by index in CreateAppliesEachKindsFiltersAndWraps.
    static const std::vector<Kind> all = {
        {"1D", GL_TEXTURE_BINDING_1D, GL_TEXTURE_1D,
         [](int32_t format) {
             auto* t = new Texture1D;
             EXPECT_TRUE(t->create(4, format));
             return t;
         }},
        {"2D", GL_TEXTURE_BINDING_2D, GL_TEXTURE_2D,
         [](int32_t format) {
             auto* t = new Texture2D;
             EXPECT_TRUE(t->create(4, 2, format));
             return t;
         }},
        {"3D", GL_TEXTURE_BINDING_3D, GL_TEXTURE_3D,
         [](int32_t format) {
             auto* t = new Texture3D;
             EXPECT_TRUE(t->create(4, 2, 3, format));
             return t;
         }},
        {"cube", GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
         [](int32_t format) {
             auto* t = new TextureCube;
             // Cube faces must be square, so the cube is 4 x 4; the width check still reads 4.
             EXPECT_TRUE(t->create(4, 4, format));
             return t;
         }},
    };
    return all;
}

std::string kindAndFormat(const Kind& kind, int32_t format)
{
    // For example "cube format 3", used to tag each failure with its case.
    return std::string(kind.name) + " format " + std::to_string(format);
}

} // namespace

TEST(TextureGL, EveryFormatWithStorageIsCreatedInEachKindThatTakesIt)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    for (const Kind& kind : kinds()) {
        // Relies on every format numbered below FormatCompressedFirst being uncompressed. The
        // compressed test covers the rest, up to FormatCount.
        for (int32_t format = 0; format < FormatCompressedFirst; ++format) {
            // GL keeps depth out of volume textures.
            if (kind.levelTarget == GL_TEXTURE_3D && isDepthFormat(format))
                continue;
            const std::string what = kindAndFormat(kind, format);
            Ref<Texture> texture(kind.create(format));
            EXPECT_NE(texture->glName, 0u) << what;
            GLint bound = -1;
            glGetIntegerv(kind.binding, &bound);
            EXPECT_EQ(bound, 0) << what << ": create leaves the texture unbound";

            // Level and texture parameter queries read the bound texture, so it must be bound
            // first.
            texture->bind();
            // The stored internal format must be the one the pixelFormat table gives for this
            // format.
            EXPECT_EQ(levelParameter(kind.levelTarget, GL_TEXTURE_INTERNAL_FORMAT),
                      static_cast<GLint>(pixelFormat(format).internalFormat)) << what;
            EXPECT_EQ(levelParameter(kind.levelTarget, GL_TEXTURE_WIDTH), 4) << what;
            // The swizzle GL holds is the format's default, sent by create.
            const GLenum swizzles[] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G,
                                       GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
            // Compares GL's swizzle with the cached state converted by swizzleToGL, so the cache
            // and GL agree after create.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(textureParameter(texture->target(), swizzles[i]),
                          static_cast<GLint>(swizzleToGL(texture->state.swizzle[i])))
                    << what << " swizzle " << i;
            texture->unbind();
        }
    }
    EXPECT_EQ(gl.logText(), "") << "no GL error on the way";
}

TEST(TextureGL, CreateAppliesEachKindsFiltersAndWraps)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // Rows follow the order of kinds(), since the loop pairs them by index.
    const struct { const char* kind; GLint mag, min, wrapS, wrapT, wrapR; } expected[] = {
        {"1D", GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_REPEAT},
        {"2D", GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_REPEAT},
        {"3D", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, GL_REPEAT},
        {"cube", GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
    };
    for (size_t i = 0; i < kinds().size(); ++i) {
        const auto& e = expected[i];
        Ref<Texture> texture(kinds()[i].create(FormatRGBA8));
        texture->bind();
        const GLenum target = texture->target();
        EXPECT_EQ(textureParameter(target, GL_TEXTURE_MAG_FILTER), e.mag) << e.kind;
        EXPECT_EQ(textureParameter(target, GL_TEXTURE_MIN_FILTER), e.min) << e.kind;
        EXPECT_EQ(textureParameter(target, GL_TEXTURE_WRAP_S), e.wrapS) << e.kind;
        EXPECT_EQ(textureParameter(target, GL_TEXTURE_WRAP_T), e.wrapT) << e.kind;
        EXPECT_EQ(textureParameter(target, GL_TEXTURE_WRAP_R), e.wrapR) << e.kind;
        texture->unbind();
    }
}

TEST(TextureGL, SamplingSeesTheDefaultSwizzle)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    FullScreenDraw triangle;
    ASSERT_TRUE(triangle.ok());
    Ref<Framebuffer> framebuffer = colourTarget(4, 4);
    ASSERT_NE(framebuffer->name, 0u);

    // The R32F texel is the byte image of 0.25f. Sampled and written to an 8-bit target it gives
    // 0.25 × 255 = 63.75, read back as about 64.
    const float quarter = 0.25f;
    uint8_t floatBytes[sizeof quarter];
    std::memcpy(floatBytes, &quarter, sizeof quarter);
    const struct {
        const char* name;
        int32_t format;
        std::vector<uint8_t> texel;
        std::array<int, 4> expected;
    } cases[] = {
        {"red_8 reads grey", FormatR8, {200}, {200, 200, 200, 255}},
        {"red_fp32 reads grey", FormatR32F, {floatBytes, floatBytes + 4}, {64, 64, 64, 255}},
        {"red_green_88 reads grey with alpha", FormatRG8, {200, 60}, {200, 200, 200, 60}},
        {"rgb_888 reads opaque", FormatRGB8, {10, 20, 30}, {10, 20, 30, 255}},
        {"rgba_8888 reads as stored", FormatRGBA8, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    // Byte alignment makes the 1-, 2- and 3-byte texels read as tightly packed rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const auto& c : cases) {
        Ref<Texture2D> texture(new Texture2D);
        texture->create(1, 1, c.format);
        texture->bind();
        texture->uploadData(c.texel.data());
        framebuffer->bind();
        glViewport(0, 0, 4, 4);
        triangle.draw();
        framebuffer->unbind();
        texture->unbind();
        // Rounding can land one step off (63.75 may read as 63 or 64), so each channel is allowed
        // a difference of 1.
        const std::array<int, 4> pixel = readPixel(framebuffer->name, 1, 2);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(pixel[i], c.expected[i], 1) << c.name << " channel " << i;
    }
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, ShadowDepthFormatsCompareAndOthersDoNot)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // Per this table, only the fixed-point depth formats, including depth-stencil 24/8, turn
    // comparison on. Float depth formats and colour formats do not.
    const struct { const char* name; int32_t format; bool compares; } cases[] = {
        {"depth_16", FormatDepth16, true},
        {"depth_24", FormatDepth24, true},
        {"depth_32", FormatDepth32, true},
        {"depth_stencil_24_8", FormatDepth24Stencil8, true},
        {"depth_fp32", FormatDepth32F, false},
        {"depth_stencil_fp32_8", FormatDepth32FStencil8, false},
        {"red_8", FormatR8, false},
    };
    for (const auto& c : cases) {
        Ref<Texture2D> texture(new Texture2D);
        texture->create(8, 8, c.format);
        // create fills state.compare from the format, and GL's compare mode has to match it. The
        // compare function is checked only when comparison is on, and must be GL_LESS.
        EXPECT_EQ(texture->state.compare, c.compares) << c.name;
        texture->bind();
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE),
                  c.compares ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE) << c.name;
        if (c.compares) {
            EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC), GL_LESS) << c.name;
        }
        texture->unbind();
    }
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, CompressedFormatsAndNoFormatAllocateNothing)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    for (const Kind& kind : kinds()) {
        for (int32_t format = FormatCompressedFirst; format < FormatCount; ++format) {
            const std::string what = kindAndFormat(kind, format);
            // Records the GL calls create makes, so the swizzle check below can search them.
            GLCalls::start();
            Ref<Texture> texture(kind.create(format));
            GLCalls::stop();
            EXPECT_NE(texture->glName, 0u) << what;
            texture->bind();
            // A level-0 width of 0 means create allocated no storage for the compressed format.
            EXPECT_EQ(levelParameter(kind.levelTarget, GL_TEXTURE_WIDTH), 0) << what;
            texture->unbind();
            // Swizzles describe channels a compressed format does not spell out: none go out.
            for (const std::string& call : GLCalls::named("glTexParameteri"))
                EXPECT_EQ(call.find(std::to_string(GL_TEXTURE_SWIZZLE_R)), std::string::npos)
                    << what << ": " << call;
        }
    }
    EXPECT_EQ(gl.logText(), "") << "no storage call is even attempted";
}

TEST(TextureGL, TextureStateSendsFiltersAndWrapsOnlyWhenChangedButSwizzleAndCompareAlways)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // Shorthand for the target in every expected call. swizzleAndCompare is what setTextureState
    // sends on every call: the identity swizzle of RGBA8 and compare off.
    const GLenum T = GL_TEXTURE_2D;
    const std::vector<std::string> swizzleAndCompare = {
        glCall("glTexParameteri", T, GL_TEXTURE_SWIZZLE_R, GL_RED),
        glCall("glTexParameteri", T, GL_TEXTURE_SWIZZLE_G, GL_GREEN),
        glCall("glTexParameteri", T, GL_TEXTURE_SWIZZLE_B, GL_BLUE),
        glCall("glTexParameteri", T, GL_TEXTURE_SWIZZLE_A, GL_ALPHA),
        glCall("glTexParameteri", T, GL_TEXTURE_COMPARE_MODE, GL_NONE),
    };
    // Puts the changed filter and wrap calls before the block that is always sent, which is the
    // order setTextureState issues them.
    auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), swizzleAndCompare.begin(), swizzleAndCompare.end());
        return first;
    };
    const struct {
        const char* name;
        std::function<void(TextureState&)> change;
        std::vector<std::string> expected;
    } cases[] = {
        {"same state", [](TextureState&) {}, swizzleAndCompare},
        {"filters and wraps",
         [](TextureState& s) {
             s.magFilter = FilterNearest;
             s.minFilter = FilterLinearMipmapLinear;
             s.wrapS = WrapClampToBorder;
             s.wrapT = WrapMirroredRepeat;
             s.wrapR = WrapClampToEdge;
         },
         with({glCall("glTexParameteri", T, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
               glCall("glTexParameteri", T, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR),
               glCall("glTexParameteri", T, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER),
               glCall("glTexParameteri", T, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT),
               glCall("glTexParameteri", T, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE)})},
        {"one wrap", [](TextureState& s) { s.wrapT = WrapClampToEdge; },
         with({glCall("glTexParameteri", T, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)})},
        {"compare on",
         [](TextureState& s) { s.compare = true; },
         {swizzleAndCompare[0], swizzleAndCompare[1], swizzleAndCompare[2], swizzleAndCompare[3],
          glCall("glTexParameteri", T, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE),
          glCall("glTexParameteri", T, GL_TEXTURE_COMPARE_FUNC, GL_LESS)}},
    };
    for (const auto& c : cases) {
        Ref<Texture2D> texture(new Texture2D);
        texture->create(2, 2, FormatRGBA8);
        texture->bind();
        // Copies the cache so that each case's change is a difference from it. setTextureState
        // sends to the bound target, so the texture is bound first.
        TextureState state = texture->state;
        c.change(state);
        GLCalls::start();
        texture->setTextureState(state);
        GLCalls::stop();
        EXPECT_EQ(GLCalls::calls(), c.expected) << c.name;
        // After the call the cache holds the new values. In the "one wrap" case, for example,
        // wrapT is now clamp-to-edge, so a repeat with that state would send only the swizzle and
        // compare block.
        EXPECT_EQ(texture->state.minFilter, state.minFilter) << c.name << ": the cache follows";
        EXPECT_EQ(texture->state.wrapT, state.wrapT) << c.name;
        EXPECT_EQ(texture->state.compare, state.compare) << c.name;
        texture->unbind();
    }

    // A render buffer takes setTextureState but sends no GL calls at all.
    Ref<RenderBuffer> renderBuffer(new RenderBuffer);
    renderBuffer->create(2, 2, FormatDepth24);
    TextureState changed;
    changed.minFilter = FilterNearest;
    GLCalls::start();
    renderBuffer->setTextureState(changed);
    GLCalls::stop();
    EXPECT_TRUE(GLCalls::calls().empty()) << "a render buffer takes no texture state";
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, CubeFacesAreUploadedInTheEnginesFaceOrder)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // GL face targets in the engine's face order, all positive faces before the negative ones.
    // GL's own enum order alternates positive and negative per axis.
    const GLenum faces[] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    Ref<TextureCube> cube(new TextureCube);
    cube->create(1, 1, FormatRGBA8);
    cube->bind();
    for (int32_t face = 0; face < 6; ++face) {
        // Red channel 10 + face marks each face, so reading +X back as 13, for example, would show
        // that index 3 went to the wrong face.
        const uint8_t texel[4] = {static_cast<uint8_t>(10 + face), 0, 0, 255};
        cube->uploadData(texel, face);
    }
    for (int32_t face = 0; face < 6; ++face) {
        uint8_t texel[4] = {};
        glGetTexImage(faces[face], 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        EXPECT_EQ(texel[0], 10 + face) << "face " << face;
    }
    cube->unbind();
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, UploadsFillTheStoredSizeAndMipMapsFollow)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // Alignment 1 both ways so that no row in the upload or the readback is padded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Holds 24 bytes, exactly filling 24, 4 × 6 and 4 × 2 × 3 single-byte texels.
    std::vector<uint8_t> texels(4 * 2 * 3);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(7 * i + 1);

    Ref<Texture1D> line(new Texture1D);
    line->create(24, FormatR8);
    Ref<Texture2D> plane(new Texture2D);
    plane->create(4, 6, FormatR8);
    Ref<Texture3D> volume(new Texture3D);
    volume->create(4, 2, 3, FormatR8);
    const struct { const char* name; Texture* texture; std::function<void()> upload; } cases[] = {
        {"1D", line.get(), [&] { line->uploadData(texels.data()); }},
        {"2D", plane.get(), [&] { plane->uploadData(texels.data()); }},
        {"3D", volume.get(), [&] { volume->uploadData(texels.data()); }},
    };
    for (const auto& c : cases) {
        c.texture->bind();
        c.upload();
        std::vector<uint8_t> back(texels.size(), 0);
        glGetTexImage(c.texture->target(), 0, GL_RED, GL_UNSIGNED_BYTE, back.data());
        EXPECT_EQ(back, texels) << c.name;
        c.texture->unbind();
    }

    // generateMipMaps binds and unbinds on its own. The 4 × 6 plane halves to 2 × 3 and then 1 ×
    // 1, so level 2 has width 1 and level 1 has height 3.
    plane->generateMipMaps();
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "generateMipMaps leaves the texture unbound";
    plane->bind();
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_WIDTH, 2), 1);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT, 1), 3);
    plane->unbind();
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, RenderBufferHoldsItsFormatAndSize)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<RenderBuffer> renderBuffer(new RenderBuffer);
    EXPECT_TRUE(renderBuffer->create(16, 8, FormatDepth24Stencil8));
    EXPECT_EQ(renderBuffer->target(), static_cast<GLenum>(GL_RENDERBUFFER));
    // Render buffer parameters are read through the GL_RENDERBUFFER binding, which is reset to 0
    // after the three queries.
    glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer->glName);
    GLint width = 0, height = 0, internal = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &internal);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(internal, GL_DEPTH24_STENCIL8);
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, TextureBufferViewsItsBufferAndKeepsItAlive)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<BufferObject> buffer(new BufferObject(6));
    ASSERT_TRUE(buffer->create());
    buffer->bind();
    const float texels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight floats are two RGBA32F texels.
    buffer->bufferData(StaticDraw, sizeof texels, texels);
    buffer->unbind();

    Ref<TextureBuffer> view(new TextureBuffer);
    EXPECT_TRUE(view->create(buffer.get()));
    // create without a format chooses FormatRGBA32F, which matches the floats written above.
    EXPECT_EQ(view->format, FormatRGBA32F);
    EXPECT_EQ(view->buffer.get(), buffer.get());
    // The count is 2: the test's Ref plus the view's own reference, which keeps the buffer alive
    // as long as the view.
    EXPECT_EQ(buffer->getRefCount(), 2);
    view->bind();
    // The data-store binding reports the GL name of the buffer the view reads.
    EXPECT_EQ(levelParameter(GL_TEXTURE_BUFFER, GL_TEXTURE_BUFFER_DATA_STORE_BINDING),
              static_cast<GLint>(buffer->name));
    EXPECT_EQ(levelParameter(GL_TEXTURE_BUFFER, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
    view->unbind();
    EXPECT_EQ(gl.logText(), "") << "a buffer texture is given no sampling parameters";

    Ref<TextureBuffer> orphan(new TextureBuffer);
    // A null buffer answers false and creates no GL object.
    EXPECT_FALSE(orphan->create(nullptr));
    EXPECT_EQ(orphan->glName, 0u);
}

TEST(TextureGL, ReleasingTheLastHandleDeletesTheGLObject)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Texture2D> texture(new Texture2D);
    texture->create(2, 2, FormatRGBA8);
    Ref<RenderBuffer> renderBuffer(new RenderBuffer);
    renderBuffer->create(2, 2, FormatDepth16);
    const GLuint textureName = texture->glName, renderBufferName = renderBuffer->glName;
    ASSERT_TRUE(glIsTexture(textureName));
    ASSERT_TRUE(glIsRenderbuffer(renderBufferName));
    // The registry takes its own reference, so nulling the local Ref below does not delete the
    // texture.
    textureRegistry().add("kept", texture.get());
    texture = nullptr;
    renderBuffer = nullptr;
    EXPECT_TRUE(glIsTexture(textureName)) << "the registry still holds it";
    // The render buffer has no other holder, so releasing its Ref deletes its GL object at once.
    EXPECT_FALSE(glIsRenderbuffer(renderBufferName));
    clearRegistries();
    EXPECT_FALSE(glIsTexture(textureName));
    EXPECT_EQ(gl.logText(), "");
}

TEST(TextureGL, CreatingAgainReplacesTheGLObjectAndTheCacheDescribesTheNewOne)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Texture2D> texture(new Texture2D);
    // Depth16 turns comparison on, and the mag filter is then changed to nearest, so the cache
    // differs from a fresh RGBA8 texture in two fields.
    texture->create(4, 4, FormatDepth16);
    texture->bind();
    TextureState nearest = texture->state;
    nearest.magFilter = FilterNearest;
    texture->setTextureState(nearest);
    texture->unbind();
    const GLuint first = texture->glName;

    texture->create(4, 4, FormatRGBA8);
    // A driver may hand the freed name out again at once, so only a name that differs must be
    // gone.
    EXPECT_TRUE(texture->glName == first || !glIsTexture(first)) << "the first one is deleted";
    texture->bind();
    // After the second create the cache describes the new object: its mag filter matches GL, and
    // comparison is off because RGBA8 does not compare.
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER),
              static_cast<GLint>(filterToGL(texture->state.magFilter)));
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE), GL_NONE);
    EXPECT_FALSE(texture->state.compare);
    texture->unbind();

    Ref<RenderBuffer> renderBuffer(new RenderBuffer);
    renderBuffer->create(2, 2, FormatRGBA8);
    const GLuint firstRenderBuffer = renderBuffer->glName;
    renderBuffer->create(2, 2, FormatRGBA8);
    // Creating the render buffer again replaces its object in the same way, tolerating a reused
    // name.
    EXPECT_TRUE(renderBuffer->glName == firstRenderBuffer || !glIsRenderbuffer(firstRenderBuffer));
    EXPECT_EQ(gl.logText(), "");
}
