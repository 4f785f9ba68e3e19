// The dissolve into cubes the clock and the robot share: a voxel scape captured from the part's
// source drawables each frame the voxel switch is above one half, drawn as crate cubes under
// their own material while the sources hide; at or below one half the sources show and the
// cubes hide.
#pragma once

#include "effects/InstancedVoxels.h"
#include "effects/VoxelCapture.h"
#include "effects/VoxelScape.h"
#include "rend/Mesh.h"
#include "rend/Program.h"
#include "scene/Envelope.h"
#include "scene/Material.h"

class Device;
class Group;

struct VoxelDissolve {
    // The part's own kind of cube drawable over the scape.
    using MakeCubes = InstancedVoxels* (*)(const DrawRange& range, VoxelScape* scape);
    template <class Cubes>
    static InstancedVoxels* makeCubes(const DrawRange& range, VoxelScape* scape)
    {
        return new Cubes(range, scape);
    }

    // The capture over the source mesh's vertex array, the scape, and under root the cube
    // material on cubeProgram ("qlx/vs_draw", or "qlx/vs_draw2" with the distortion's point and
    // amount, read live) over the "cubes" mesh, hidden. The part fills capture.sources. False,
    // with the reason in problem, when a piece is missing.
    bool create(Group* root, const char* cubeProgram, Mesh* source, MakeCubes makeCubes,
                const float* detailParams, const char** problem,
                const float* distortPos = nullptr, const float* distortAmount = nullptr);
    // The capture's frame from the camera and the voxel size at time.
    void setFrame(const float cameraWorld[16], float time);
    // Captures and hides the sources, or shows them, by the switch at time.
    void apply(Device* device, float time) { apply(device, time, on(time)); }
    // The same with the part's own choice: voxels or not.
    void apply(Device* device, float time, bool voxels);
    void release();

    bool on(float time) const { return voxelSwitch && voxelSwitch->evaluate(time) > 0.5f; }

    VoxelCapture capture;
    Ref<VoxelScape> scape;
    Ref<Material> cubeMaterial;
    Ref<Envelope> voxelSize, voxelSwitch;
};
