// One cube per record a voxel scape captured this frame: the cube mesh's range drawn instanced
// with the scape's point count (the material's program fetches record gl_InstanceID from the
// scape's texture view), a single ranged draw for one record, nothing for none. One draw call
// whatever the count. The clock, robot and tech parts each name their own.
#pragma once

#include "effects/VoxelScape.h"
#include "scene/Material.h"
#include "scene/Model.h"

class InstancedVoxels : public SubModel {
public:
    InstancedVoxels(const DrawRange& range, VoxelScape* scape) : SubModel(range), scape(scape) {}
    void draw(Device* device, float time) override;

    Ref<VoxelScape> scape;
};

class InstancedClockVoxels : public InstancedVoxels {
public:
    using InstancedVoxels::InstancedVoxels;
};

class InstancedZidovaVoxels : public InstancedVoxels {
public:
    using InstancedVoxels::InstancedVoxels;
};

class InstancedTechVoxels : public InstancedVoxels {
public:
    using InstancedVoxels::InstancedVoxels;
};

// The cubes' G-buffer material as the parts build it: program ("qlx/vs_draw" or "qlx/vs_draw2")
// with the crate textures, the detail pair, "detailParams" (read live) and the scape's records
// as "instanceData"; for "qlx/vs_draw2" also the point the cubes are blown from and how far
// ("distortPos", 3 floats, and "distortAmount", read live) when given. False in allBound, when
// given, if the program refused a binding.
Ref<Material> buildVoxelCubeMaterial(Program* program, VoxelScape& scape, const float* detailParams,
                                     bool* allBound = nullptr, const float* distortPos = nullptr,
                                     const float* distortAmount = nullptr);
