// Framebuffer slots without a GL context: what attach stores and what it ignores.
#include "rend/Framebuffer.h"
#include "rend/Texture2D.h"

#include <gtest/gtest.h>

TEST(Framebuffer, SlotsCarryTheirAttachmentIndex)
{
    Framebuffer framebuffer;
    for (int32_t i = 0; i < AttachmentSlots; ++i)
        EXPECT_EQ(framebuffer.slots[i].attachment, i);
}

TEST(Framebuffer, AttachStoresTheTextureAndResetsLevelAndLayer)
{
    Ref<Texture2D> texture(new Texture2D);
    Framebuffer framebuffer;
    // Non-zero level and layer are set first, so the zeros checked after attach show that attach
    // resets them and are not just defaults.
    framebuffer.slots[AttachmentDepth].level = 3;
    framebuffer.slots[AttachmentDepth].layer = -1;
    framebuffer.attach(AttachmentDepth, texture.get());
    EXPECT_EQ(framebuffer.slots[AttachmentDepth].texture.get(), texture.get());
    EXPECT_EQ(framebuffer.slots[AttachmentDepth].level, 0);
    EXPECT_EQ(framebuffer.slots[AttachmentDepth].layer, 0);
    // Two references: the test's Ref and the one the depth slot now keeps.
    EXPECT_EQ(texture->getRefCount(), 2) << "the slot holds a handle";
}

TEST(Framebuffer, AttachingOutsideTheElevenSlotsChangesNothing)
{
    Ref<Texture2D> texture(new Texture2D);
    // AttachmentNone, 12, 100 and -1 must all be ignored. The preset level 2 on the depth-stencil
    // slot and the reference count staying at 1 show that no slot was touched.
    for (int32_t slot : {int32_t(AttachmentNone), 12, 100, -1}) {
        Framebuffer framebuffer;
        framebuffer.slots[AttachmentDepthStencil].level = 2;
        framebuffer.attach(slot, texture.get());
        for (const FramebufferSlot& s : framebuffer.slots)
            EXPECT_FALSE(s.texture) << "slot " << slot;
        EXPECT_EQ(framebuffer.slots[AttachmentDepthStencil].level, 2) << "slot " << slot;
        EXPECT_EQ(texture->getRefCount(), 1) << "slot " << slot;
    }
}
