// Framebuffer: render targets with eleven attachment slots (colour 0..7, depth, stencil,
// depth-stencil). The size is the first attached texture's; attachments are expected to share
// it. An incomplete framebuffer logs its status and keeps no GL name; slots keep their textures
// so the owner can fix an attachment and create again.
#include "rend/Framebuffer.h"

#include "rend/DeviceError.h"
#include "rend/RenderBuffer.h"
#include "rend/Texture1D.h"
#include "rend/Texture2D.h"
#include "rend/Texture3D.h"
#include "rend/TextureCube.h"

static const char* const sourceUnit = "src/rend/Framebuffer";

namespace {
enum : int32_t { ColorAttachments = 8 };
} // namespace

GLenum attachmentToGL(int32_t attachment)
{
    if (attachment >= 0 && attachment < ColorAttachments)
        return GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment);
    switch (attachment) {
    case AttachmentDepth: return GL_DEPTH_ATTACHMENT;
    case AttachmentStencil: return GL_STENCIL_ATTACHMENT;
    case AttachmentDepthStencil: return GL_DEPTH_STENCIL_ATTACHMENT;
    default: return GL_NONE;
    }
}

Framebuffer::Framebuffer()
{
    for (int32_t i = 0; i < AttachmentSlots; ++i)
        slots[i].attachment = i;
}

Framebuffer::~Framebuffer() { destroy(); }

void Framebuffer::attach(int32_t slot, Texture* texture)
{
    if (slot < 0 || slot >= AttachmentSlots)
        return;
    slots[slot].texture = texture;
    slots[slot].level = 0;
    slots[slot].layer = 0;
}

namespace {

// Attaches one slot's texture to the bound draw framebuffer and reports its size; false for
// texture kinds that cannot be attached.
bool attachSlot(const FramebufferSlot& slot, int32_t& width, int32_t& height)
{
    const GLenum attachment = attachmentToGL(slot.attachment);
    Texture* texture = slot.texture.get();
    const GLuint name = texture->glName;
    switch (texture->type) {
    case TextureType1D: {
        glFramebufferTexture1D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_1D, name, slot.level);
        width = static_cast<Texture1D*>(texture)->width;
        height = 1;
        break;
    }
    case TextureType2D: {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, slot.level);
        width = static_cast<Texture2D*>(texture)->width;
        height = static_cast<Texture2D*>(texture)->height;
        break;
    }
    case TextureType3D: {
        glFramebufferTexture3D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_3D, name, slot.level,
                               slot.layer);
        width = static_cast<Texture3D*>(texture)->width;
        height = static_cast<Texture3D*>(texture)->height;
        break;
    }
    case TextureTypeCube: {
        // A negative layer attaches all six faces as a layered target (geometry shader picks).
        if (slot.layer < 0)
            glFramebufferTexture(GL_DRAW_FRAMEBUFFER, attachment, name, slot.level);
        else
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, cubeFaceToGL(slot.layer), name,
                                   slot.level);
        width = static_cast<TextureCube*>(texture)->width;
        height = static_cast<TextureCube*>(texture)->height;
        break;
    }
    case TextureTypeRenderBuffer: {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
        width = static_cast<RenderBuffer*>(texture)->width;
        height = static_cast<RenderBuffer*>(texture)->height;
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace

bool Framebuffer::create()
{
    // Creating twice would otherwise leak the first GL framebuffer.
    if (name) {
        glDeleteFramebuffers(1, &name);
        CHECK_GL("Framebuffer::create");
        name = 0;
    }
    glGenFramebuffers(1, &name);
    CHECK_GL("Framebuffer::create");
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    CHECK_GL("Framebuffer::create");
    drawBufferCount = 0;
    width = 0;
    height = 0;

    for (const FramebufferSlot& slot : slots) {
        if (!slot.texture)
            continue;
        int32_t textureWidth = 0, textureHeight = 0;
        if (attachSlot(slot, textureWidth, textureHeight)) {
            CHECK_GL("Framebuffer::create");
            if (width == 0 || height == 0) {
                width = textureWidth;
                height = textureHeight;
            }
        }
        if (slot.attachment < ColorAttachments)
            drawBuffers[drawBufferCount++] = attachmentToGL(slot.attachment);
    }

    if (drawBufferCount == 0) {
        // Depth-only targets: without this the default GL_COLOR_ATTACHMENT0 draw and read
        // buffers name an empty slot.
        glDrawBuffer(GL_NONE);
        CHECK_GL("Framebuffer::create");
        glReadBuffer(GL_NONE);
        CHECK_GL("Framebuffer::create");
    }

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    CHECK_GL("Framebuffer::create");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CHECK_GL("Framebuffer::create");
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    glDeleteFramebuffers(1, &name);
    CHECK_GL("Framebuffer::create");
    name = 0;
    drawBufferCount = 0;
    checkFramebufferStatus(status);
    return false;
}

void Framebuffer::bind()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
    CHECK_GL("Framebuffer::bind");
    if (drawBufferCount == 0) {
        glDrawBuffer(GL_NONE);
        CHECK_GL("Framebuffer::bind");
        // Only the draw binding changes: the read framebuffer is still the window's.
        glReadBuffer(GL_BACK);
        CHECK_GL("Framebuffer::bind");
    } else {
        glDrawBuffers(drawBufferCount, drawBuffers);
        CHECK_GL("Framebuffer::bind");
    }
}

void Framebuffer::unbind()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    CHECK_GL("Framebuffer::unbind");
    glDrawBuffer(GL_BACK);
    CHECK_GL("Framebuffer::unbind");
    glReadBuffer(GL_BACK);
    CHECK_GL("Framebuffer::unbind");
}

void Framebuffer::destroy()
{
    if (name) {
        glDeleteFramebuffers(1, &name);
        CHECK_GL("Framebuffer::destroy");
    }
    name = 0;
    drawBufferCount = 0;
    for (FramebufferSlot& slot : slots) {
        slot.texture = nullptr;
        slot.level = 0;
        slot.layer = 0;
    }
}
