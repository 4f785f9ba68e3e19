// VoxelScape: the shared record buffer lives in a counted slot; its last holder deletes the GL
// buffer and the scape deletes its own texture view, so neither outlives the context through a
// material that still holds the view (the handles it keeps then name nothing).
#include "effects/VoxelScape.h"

#include "core/SharedSlot.h"
#include "rend/Device.h"

namespace {

SharedSlot<VertexBuffer> recordSlot;

Ref<VertexBuffer> makeRecordBuffer()
{
    Ref<VertexBuffer> buffer(new VertexBuffer());
    buffer->stride = VoxelScape::recordBytes;
    buffer->addAttribute(SemanticPosition, 0, 4);
    if (!buffer->create())
        return nullptr;
    buffer->bind();
    const bool stored = buffer->bufferData(DynamicDraw, VoxelScape::sharedCapacityBytes, nullptr);
    buffer->unbind();
    return stored ? buffer : nullptr;
}

} // namespace

VoxelScape::~VoxelScape() { release(); }

bool VoxelScape::create()
{
    release();
    query = new Query(QueryTransformFeedbackPrimitivesWritten);
    query->create();
    capacityBytes = sharedCapacityBytes;
    pointBuffer = recordSlot.acquire(makeRecordBuffer);
    pointTexture = new TextureBuffer();
    if (pointBuffer)
        pointTexture->create(pointBuffer.get());
    pointCount = 0;
    return true;
}

void VoxelScape::release()
{
    pointCount = 0;
    capacityBytes = 0;
    if (pointTexture)
        pointTexture->destroy();
    pointTexture = nullptr;
    recordSlot.release(pointBuffer, [](VertexBuffer& buffer) { buffer.destroy(); });
    query = nullptr;
}

void VoxelScape::endCapture(Device* device)
{
    device->endTransformFeedback(query.get());
    device->enableRasterization();
    pointCount = query ? static_cast<int32_t>(query->getResult()) : 0;
}

VertexBuffer* VoxelScape::sharedBuffer() { return recordSlot.get(); }

int32_t VoxelScape::sharedHolders() { return recordSlot.holderCount(); }
