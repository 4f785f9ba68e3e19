// A voxel scape turns meshes into a cloud of cubes: a capture pass draws source nodes with
// rasterisation off and transform feedback on, the program emitting one 4-float record per voxel
// the geometry covers; a query counts them, and the records, seen as an RGBA32F texture buffer,
// feed an instanced cube draw. The 32 MiB record buffer is one for every scape of the process:
// the last scape to release it deletes it, while the context lives, whoever still holds a view.
#pragma once

#include "rend/BufferObject.h"
#include "rend/Query.h"
#include "rend/TextureBuffer.h"

#include <cstdint>

class Device;

class VoxelScape : public Object {
public:
    static constexpr int32_t recordBytes = 16; // one RGBA32F texel
    static constexpr int32_t sharedCapacityBytes = 0x2000000;

    ~VoxelScape() override;

    // The query, a hold on the shared record buffer (made by the first scape) and the texture
    // view over it; pointCount 0. A second create releases what the first made.
    bool create();
    // Drops everything; the last scape holding the shared buffer deletes it.
    void release();
    // Ends transform feedback and the query, turns rasterisation back on and reads the number of
    // records written (waits for the GPU: the one read-back of a capture).
    void endCapture(Device* device);

    // The shared record buffer while any scape holds it (null otherwise), and how many do.
    static VertexBuffer* sharedBuffer();
    static int32_t sharedHolders();

    Ref<Query> query;
    Ref<VertexBuffer> pointBuffer;
    int32_t capacityBytes = 0;
    Ref<TextureBuffer> pointTexture;
    int32_t pointCount = 0;
};
