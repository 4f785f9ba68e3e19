// The common part of every post effect: the two targets, the full-screen quad shared by all
// effects and blit engines, and the pass helper. The quad is tracked by a plain pointer and a
// count of the effects and engines holding it; the last of them clears the pointer (a static
// counting handle would keep a GL buffer past its context). Others may still hold the buffer —
// the device keeps the last vertex buffer it drew — so the buffer's own count cannot tell.
#include "post/MultiPassEngine.h"

namespace {
VertexBuffer* sharedQuadBuffer = nullptr;
int32_t sharedQuadHolders = 0;

const float quadVertices[8] = {1, 1, 0, 1, 1, 0, 0, 0};
} // namespace

VertexBuffer* MultiPassEngine::sharedQuad() { return sharedQuadBuffer; }

Ref<VertexBuffer> MultiPassEngine::acquireQuad()
{
    if (sharedQuadBuffer) {
        ++sharedQuadHolders;
        return Ref<VertexBuffer>(sharedQuadBuffer);
    }
    Ref<VertexBuffer> quad(new VertexBuffer());
    quad->stride = 8;
    quad->addAttribute(SemanticPosition, 0, 2);
    if (!quad->create())
        return nullptr;
    quad->bind();
    const bool filled = quad->bufferData(StaticDraw, sizeof(quadVertices), quadVertices);
    quad->unbind();
    if (!filled)
        return nullptr;
    sharedQuadBuffer = quad.get();
    sharedQuadHolders = 1;
    return quad;
}

void MultiPassEngine::releaseQuad(Ref<VertexBuffer>& handle)
{
    if (handle && handle.get() == sharedQuadBuffer && --sharedQuadHolders == 0)
        sharedQuadBuffer = nullptr;
    handle.reset();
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
