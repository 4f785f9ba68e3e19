// VoxelDissolve: the scape, the capture and the cube material of a part that turns to cubes.
#include "parts/VoxelDissolve.h"

#include "rend/Registries.h"
#include "rend/VertexArrayObject.h"
#include "scene/Model.h"

bool VoxelDissolve::create(Group* root, const char* cubeProgram, Mesh* source, MakeCubes makeCubes,
                           const float* detailParams, const char** problem,
                           const float* distortPos, const float* distortAmount)
{
    // All lookups and the scape come first, and any missing piece fails with one shared message;
    // scape is assigned even then, so release still reaches it.
    capture.program = programRegistry().find("qlx/voxelscape");
    Program* program = programRegistry().find(cubeProgram);
    Mesh* cubes = meshRegistry().find("cubes");
    scape = new VoxelScape();
    if (!capture.program || !program || !source || !cubes || cubes->bins.empty()
        || !scape->create()) {
        *problem = "unable to set up the voxels";
        return false;
    }
    // Two arrays: the voxelscape program over the source mesh for the capture, and cubeProgram
    // over the "cubes" mesh for the drawn cubes.
    capture.array = VertexArrayObjectBuilder::buildVertexArrayObject(
        capture.program.get(), source->vertexBuffer.get(), source->indexBuffer.get());
    cubeMaterial = buildVoxelCubeMaterial(program, *scape, detailParams, nullptr, distortPos,
                                          distortAmount);
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        program, cubes->vertexBuffer.get(), cubes->indexBuffer.get());
    if (!capture.array || !array) {
        *problem = "unable to build the voxels' vertex arrays";
        return false;
    }
    Ref<VAOModel> model = new VAOModel(array.get());
    addChild(model.get(), makeCubes(cubes->bins[0], scape.get()), true);
    // The cube material starts disabled, so the cubes stay hidden until apply runs a capture.
    cubeMaterial->enabled = false;
    addChild(root, cubeMaterial.get(), true);
    addChild(cubeMaterial.get(), model.get(), true);
    return true;
}

void VoxelDissolve::setFrame(const float cameraWorld[16], float time)
{
    capture.setFrame(cameraWorld, voxelSize ? voxelSize->evaluate(time) : 1.0f);
}

void VoxelDissolve::apply(Device* device, float time, bool wanted)
{
    // Without a scape, before create or after release, voxels stay off whatever the caller wants,
    // and the sources are shown.
    const bool voxels = wanted && scape;
    if (voxels)
        capture.capture(device, *scape, cubeMaterial.get(), time);
    else if (cubeMaterial)
        cubeMaterial->enabled = false;
    // Every source's visibility is set on each call, always the opposite of voxels.
    for (const Ref<Drawable>& source : capture.sources)
        source->enabled = !voxels;
}

void VoxelDissolve::release()
{
    if (scape)
        scape->release();
    *this = VoxelDissolve();
}
