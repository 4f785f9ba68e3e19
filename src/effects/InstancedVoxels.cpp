// InstancedVoxels: the sub-model's own draw, instanced by the scape's count.
#include "effects/InstancedVoxels.h"

void InstancedVoxels::draw(Device* device, float time)
{
    const int32_t points = scape ? scape->pointCount : 0;
    if (points <= 0)
        return;
    instanceCount = points;
    SubModel::draw(device, time);
}
