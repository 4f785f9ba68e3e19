// The common part of every post effect: the two targets, the full-screen quad shared by all
// effects and blit engines, and the pass helper. The quad sits in a counted slot of the effects
// and engines holding it (a static counting handle would keep a GL buffer past its context);
// the last of them empties the slot and the buffer goes with its last handle — the device may
// still hold it as the last vertex buffer it drew.
#include "post/MultiPassEngine.h"

#include "core/SharedSlot.h"

namespace {
SharedSlot<VertexBuffer> quadSlot;

const float quadVertices[8] = {1, 1, 0, 1, 1, 0, 0, 0};
} // namespace

VertexBuffer* MultiPassEngine::sharedQuad() { return quadSlot.get(); }

Ref<VertexBuffer> MultiPassEngine::acquireQuad()
{
    return quadSlot.acquire([]() -> Ref<VertexBuffer> {
        Ref<VertexBuffer> quad(new VertexBuffer());
        quad->stride = 8;
        quad->addAttribute(SemanticPosition, 0, 2);
        if (!quad->create())
            return nullptr;
        quad->bind();
        const bool filled = quad->bufferData(StaticDraw, sizeof(quadVertices), quadVertices);
        quad->unbind();
        return filled ? quad : nullptr;
    });
}

void MultiPassEngine::releaseQuad(Ref<VertexBuffer>& handle)
{
    quadSlot.release(handle, [](VertexBuffer&) {});
}

MultiPassEngine::~MultiPassEngine() { terminate(); }

bool MultiPassEngine::initiate(Framebuffer* first, Framebuffer* second)
{
    if (!first || !second || !program)
        return false;
    firstTarget = first;
    secondTarget = second;
    if (!quad)
        quad = acquireQuad();
    if (!quad)
        return false;
    vertexArray = VertexArrayObjectBuilder::buildVertexArrayObject(program.get(), quad.get(), nullptr);
    return vertexArray != nullptr;
}

void MultiPassEngine::terminate()
{
    vertexArray = nullptr;
    firstTarget = nullptr;
    secondTarget = nullptr;
    releaseQuad(quad);
}

void MultiPassEngine::drawQuad(Device& device)
{
    device.setVertexArrayObject(vertexArray.get());
    device.drawArrays(PrimitiveTriangleStrip, 0, 4);
    device.setVertexArrayObject(nullptr);
}

void MultiPassEngine::beginPass(Device& device, Framebuffer* target)
{
    device.setFramebuffer(target);
    device.setProgram(program.get());
}

void MultiPassEngine::drawPass(Device& device, const SamplerSets& samplerSets, size_t samplerSet)
{
    device.setSamplerSet(samplerSet < samplerSets.size() ? samplerSets[samplerSet].get() : nullptr);
    drawQuad(device);
}
