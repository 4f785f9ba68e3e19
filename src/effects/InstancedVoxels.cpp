// InstancedVoxels: the sub-model's own draw, instanced by the scape's count.
#include "effects/InstancedVoxels.h"

// Sets instanceCount from the scape's current point count on every call, then hands the draw to
// SubModel; a missing scape or a count of zero or less returns before either step, so nothing is
// drawn and instanceCount keeps its last value.
void InstancedVoxels::draw(Device* device, float time)
{
    const int32_t points = scape ? scape->pointCount : 0;
    if (points <= 0)
        return;
    instanceCount = points;
    SubModel::draw(device, time);
}

Ref<Material> buildVoxelCubeMaterial(Program* program, VoxelScape& scape, const float* detailParams,
                                     bool* allBound, const float* distortPos,
                                     const float* distortAmount)
{
    MaterialBuilder builder;
    builder.begin(true, true);
    builder.setProgram(program);
    const char* const textures[6][2] = {
        {"diffuse", "crate-diff"}, {"specular", "crate-spec"}, {"bump", "crate-dot3"},
        {"emissive", "black"},     {"detail", "detail02"},     {"detailbump", "detail02-dot3"}};
    bool bound = true;
    for (const auto& t : textures)
        bound = builder.addTexture(t[0], t[1]) && bound;
    bound = builder.addTexture("instanceData", scape.pointTexture.get()) && bound;
    bound = builder.addVector2("detailParams", detailParams) && bound;
    if (distortPos)
        bound = builder.addVector3("distortPos", distortPos) && bound;
    if (distortAmount)
        bound = builder.addFloat("distortAmount", 1, distortAmount) && bound;
    // Only the combined result is reported; which binding failed is not kept.
    if (allBound)
        *allBound = bound;
    return builder.finish();
}
