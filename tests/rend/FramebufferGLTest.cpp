// Framebuffers on a real context: colour and depth targets, depth-only targets, every texture
// kind as an attachment, incomplete framebuffers and their log line, bind, unbind and destroy.
#include "rend/Framebuffer.h"
#include "rend/RenderBuffer.h"
#include "rend/Texture1D.h"
#include "rend/Texture2D.h"
#include "rend/Texture3D.h"
#include "rend/TextureBuffer.h"
#include "rend/TextureCube.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using GLCalls::glCall;

namespace {

// The texture is created at the given size and format even when that is 0x0, which the
// incomplete-framebuffer cases rely on; the caller takes the raw pointer.
Texture2D* texture2D(int32_t width, int32_t height, int32_t format)
{
    auto* texture = new Texture2D;
    texture->create(width, height, format);
    return texture;
}

Framebuffer* framebufferWith(int32_t slot, Texture* texture)
{
    auto* framebuffer = new Framebuffer;
    framebuffer->attach(slot, texture);
    return framebuffer;
}

// GL_FRAMEBUFFER sets both the draw and read bindings for the query, and both go back to 0
// afterwards so that no later check sees this framebuffer bound.
GLint attachmentParameter(GLuint framebuffer, GLenum attachment, GLenum parameter)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint value = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, &value);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return value;
}

// The draw and read buffer values belong to whichever framebuffer is bound, hence the temporary
// bind.
GLint framebufferInteger(GLuint framebuffer, GLenum parameter)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint value = -1;
    glGetIntegerv(parameter, &value);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return value;
}

} // namespace

// Attachments go in as depth, then slot 2, then slot 0; the size comes from the 8x4 colour
// textures, and the draw buffers are listed by slot number rather than by attach order.
TEST(FramebufferGL, ColourTargetsTakeTheFirstTexturesSizeAndBecomeDrawBuffers)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Texture2D> colour0(texture2D(8, 4, FormatRGBA8));
    Ref<Texture2D> colour2(texture2D(8, 4, FormatRGBA16F));
    Ref<RenderBuffer> depth(new RenderBuffer);
    depth->create(8, 4, FormatDepth24);
    Ref<Framebuffer> framebuffer(new Framebuffer);
    framebuffer->attach(AttachmentDepth, depth.get());
    framebuffer->attach(2, colour2.get());
    framebuffer->attach(AttachmentColor0, colour0.get());
    ASSERT_TRUE(framebuffer->create());
    EXPECT_NE(framebuffer->name, 0u);
    EXPECT_EQ(framebuffer->width, 8);
    EXPECT_EQ(framebuffer->height, 4);
    // Slot 1 is empty, so only two draw buffers are listed and draw buffer 1 writes to
    // GL_COLOR_ATTACHMENT2, as the glGetIntegerv query further down confirms.
    ASSERT_EQ(framebuffer->drawBufferCount, 2);
    EXPECT_EQ(framebuffer->drawBuffers[0], static_cast<GLenum>(GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(framebuffer->drawBuffers[1], static_cast<GLenum>(GL_COLOR_ATTACHMENT2));
    EXPECT_EQ(attachmentParameter(framebuffer->name, GL_DEPTH_ATTACHMENT,
                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(depth->glName));

    // bind is expected to issue exactly the draw-framebuffer bind and one glDrawBuffers with the
    // stored array.
    GLCalls::start();
    framebuffer->bind();
    GLCalls::stop();
    EXPECT_EQ(GLCalls::calls(),
              (std::vector<std::string>{
                  glCall("glBindFramebuffer", GL_DRAW_FRAMEBUFFER, framebuffer->name),
                  glCall("glDrawBuffers", 2, framebuffer->drawBuffers)}));
    GLint drawBuffer1 = -1;
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffer1);
    EXPECT_EQ(drawBuffer1, GL_COLOR_ATTACHMENT2);

    // unbind returns to the default framebuffer and points both its draw and read buffers at
    // GL_BACK.
    GLCalls::start();
    framebuffer->unbind();
    GLCalls::stop();
    EXPECT_EQ(GLCalls::calls(),
              (std::vector<std::string>{glCall("glBindFramebuffer", GL_DRAW_FRAMEBUFFER, 0),
                                        glCall("glDrawBuffer", GL_BACK),
                                        glCall("glReadBuffer", GL_BACK)}));
    EXPECT_EQ(gl.logText(), "");
}

TEST(FramebufferGL, DepthOnlyTargetsDrawAndReadNoColour)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Texture2D> shadow(texture2D(16, 16, FormatDepth16));
    Ref<Framebuffer> framebuffer(framebufferWith(AttachmentDepth, shadow.get()));
    ASSERT_TRUE(framebuffer->create());
    EXPECT_EQ(framebuffer->drawBufferCount, 0);
    // With no colour attachment, the framebuffer's own draw and read buffers are expected to be
    // GL_NONE.
    EXPECT_EQ(framebufferInteger(framebuffer->name, GL_DRAW_BUFFER), GL_NONE);
    EXPECT_EQ(framebufferInteger(framebuffer->name, GL_READ_BUFFER), GL_NONE);

    GLCalls::start();
    framebuffer->bind();
    GLCalls::stop();
    // bind only touches the draw binding, so glReadBuffer acts on the default read framebuffer,
    // where GL_BACK is valid.
    EXPECT_EQ(GLCalls::calls(),
              (std::vector<std::string>{
                  glCall("glBindFramebuffer", GL_DRAW_FRAMEBUFFER, framebuffer->name),
                  glCall("glDrawBuffer", GL_NONE), glCall("glReadBuffer", GL_BACK)}));
    framebuffer->unbind();
    EXPECT_EQ(gl.logText(), "");
}

// The slot's layer field picks what gets attached: a 3D slice, one cube face, or -1 for all cube
// faces as a layered attachment; the expected sizes treat a 1D texture as height 1.
TEST(FramebufferGL, EveryAttachableKindAttachesAtItsLevelAndLayer)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    const GLenum Name = GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME;
    const struct {
        const char* name;
        std::function<Texture*()> make;
        int32_t layer;
        int32_t width, height;
        GLenum parameter; // checked besides the object name; 0 for none
        GLint value;
    } cases[] = {
        {"1D gives height 1",
         [] { auto* t = new Texture1D; t->create(32, FormatRGBA8); return t; }, 0, 32, 1, 0, 0},
        {"2D", [] { return texture2D(8, 4, FormatRGBA8); }, 0, 8, 4, 0, 0},
        {"3D slice",
         [] { auto* t = new Texture3D; t->create(8, 4, 5, FormatRGBA8); return t; }, 3, 8, 4,
         GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER, 3},
        {"cube face -X",
         [] { auto* t = new TextureCube; t->create(8, 8, FormatRGBA8); return t; }, 3, 8, 8,
         GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, GL_TEXTURE_CUBE_MAP_NEGATIVE_X},
        {"cube face +Z",
         [] { auto* t = new TextureCube; t->create(8, 8, FormatRGBA8); return t; }, 2, 8, 8,
         GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, GL_TEXTURE_CUBE_MAP_POSITIVE_Z},
        {"cube, all faces",
         [] { auto* t = new TextureCube; t->create(8, 8, FormatRGBA8); return t; }, -1, 8, 8,
         GL_FRAMEBUFFER_ATTACHMENT_LAYERED, GL_TRUE},
        {"render buffer",
         [] { auto* t = new RenderBuffer; t->create(6, 2, FormatRGBA8); return t; }, 0, 6, 2, 0, 0},
    };
    for (const auto& c : cases) {
        Ref<Texture> texture(c.make());
        Ref<Framebuffer> framebuffer(framebufferWith(AttachmentColor0, texture.get()));
        // The layer is set between attach and create, so that create sees it.
        framebuffer->slots[AttachmentColor0].layer = c.layer;
        EXPECT_TRUE(framebuffer->create()) << c.name;
        EXPECT_EQ(framebuffer->width, c.width) << c.name;
        EXPECT_EQ(framebuffer->height, c.height) << c.name;
        EXPECT_EQ(attachmentParameter(framebuffer->name, GL_COLOR_ATTACHMENT0, Name),
                  static_cast<GLint>(texture->glName)) << c.name;
        // A parameter of 0 means only the attached object's name is checked.
        if (c.parameter) {
            EXPECT_EQ(attachmentParameter(framebuffer->name, GL_COLOR_ATTACHMENT0, c.parameter),
                      c.value) << c.name;
        }
    }
    EXPECT_EQ(gl.logText(), "");
}

TEST(FramebufferGL, IncompleteFramebuffersLogTheirStatusAndKeepNoName)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    const struct {
        const char* name;
        std::function<void(Framebuffer&)> attach;
        const char* status;
    } cases[] = {
        {"nothing attached", [](Framebuffer&) {}, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
        {"empty texture",
         [](Framebuffer& f) { f.attach(AttachmentColor0, texture2D(0, 0, FormatRGBA8)); },
         "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {"depth format as colour",
         [](Framebuffer& f) { f.attach(AttachmentColor0, texture2D(4, 4, FormatDepth24)); },
         "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {"buffer texture attaches nothing",
         [](Framebuffer& f) { f.attach(AttachmentColor0, new TextureBuffer); },
         "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
    };
    // Log lines build up across the cases, so each case expects exactly one more line than the
    // case before it left.
    size_t linesBefore = 0;
    for (const auto& c : cases) {
        Ref<Framebuffer> framebuffer(new Framebuffer);
        c.attach(*framebuffer);
        // A failed create keeps no GL name and no draw buffers.
        EXPECT_FALSE(framebuffer->create()) << c.name;
        EXPECT_EQ(framebuffer->name, 0u) << c.name;
        EXPECT_EQ(framebuffer->drawBufferCount, 0) << c.name;
        const std::vector<std::string> lines = gl.logLines();
        ASSERT_EQ(lines.size(), linesBefore + 1) << c.name << ": one line, no GL error besides";
        EXPECT_EQ(lines.back(), std::string("src/rend/Framebuffer Framebuffer::create  +199 : ")
                                    + c.status) << c.name;
        linesBefore = lines.size();
        // After a failed create, no framebuffer is left bound.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << c.name;
    }
}

TEST(FramebufferGL, DestroyReleasesTheAttachmentsAndTheName)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Texture2D> colour(texture2D(4, 4, FormatRGBA8));
    Ref<Framebuffer> framebuffer(framebufferWith(AttachmentColor0, colour.get()));
    ASSERT_TRUE(framebuffer->create());
    // Level 1 is set after create only to show that destroy resets the slot to level 0 and keeps
    // its attachment index.
    framebuffer->slots[AttachmentColor0].level = 1;
    const GLuint name = framebuffer->name;
    framebuffer->destroy();
    EXPECT_EQ(framebuffer->name, 0u);
    EXPECT_EQ(framebuffer->drawBufferCount, 0);
    EXPECT_FALSE(glIsFramebuffer(name));
    // A count of 1 leaves only the test's own Ref, so destroy dropped the framebuffer's hold on
    // the texture.
    EXPECT_EQ(colour->getRefCount(), 1);
    EXPECT_EQ(framebuffer->slots[AttachmentColor0].level, 0);
    EXPECT_EQ(framebuffer->slots[AttachmentColor0].attachment, AttachmentColor0);

    // Creating again after a rebuild of the slots works; creating twice keeps one GL name.
    framebuffer->attach(AttachmentColor0, colour.get());
    ASSERT_TRUE(framebuffer->create());
    const GLuint first = framebuffer->name;
    ASSERT_TRUE(framebuffer->create());
    // The check passes when the first name is either reused or no longer a framebuffer, so a
    // second create on a live framebuffer leaves at most one GL name behind.
    EXPECT_FALSE(glIsFramebuffer(first) && first != framebuffer->name)
        << "the first GL framebuffer is deleted, not leaked";
    EXPECT_EQ(gl.logText(), "");
}
