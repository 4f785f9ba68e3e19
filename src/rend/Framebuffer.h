// A framebuffer with up to eleven attachment slots (colour 0..7, depth, stencil, depth-stencil).
// Its size is the size of the first attached texture; all attachments are expected to share it.
#pragma once

#include "core/Object.h"
#include "rend/Texture.h"

#include <GL/glew.h>

enum Attachment : int32_t {
    AttachmentColor0 = 0, AttachmentDepth = 8, AttachmentStencil = 9, AttachmentDepthStencil = 10,
    AttachmentNone = 11, AttachmentSlots = 11,
};
GLenum attachmentToGL(int32_t attachment);

struct FramebufferSlot {
    int32_t attachment = 0;
    Ref<Texture> texture;
    int32_t level = 0;
    int32_t layer = 0; // cube face (-1: all faces, layered) or 3D slice
};

class Framebuffer : public Object {
public:
    Framebuffer();
    ~Framebuffer() override;

    // Slots beyond 10 are ignored. Resets the slot's level and layer to 0.
    void attach(int32_t slot, Texture* texture);
    // True when complete; an incomplete framebuffer logs its status and keeps no GL name.
    bool create();
    void bind();
    void unbind();
    void destroy();

    FramebufferSlot slots[AttachmentSlots];
    GLuint name = 0;
    int32_t width = 0;
    int32_t height = 0;
    GLenum drawBuffers[8] = {};
    int32_t drawBufferCount = 0;
};
