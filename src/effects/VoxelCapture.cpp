// VoxelCapture: the model-view is the identity during a capture, so the program works in world
// space and "WorldMatrix" alone places each source.
#include "effects/VoxelCapture.h"

#include "core/Vec3.h"
#include "rend/Device.h"
#include "scene/Scene.h"

namespace {
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void captureOne(Device* device, Drawable& drawable, float time)
{
    // "WorldMatrix" among them: the one matrix the capture program needs.
    Scene::setStandardMatrices(device, identity, drawable.transform.worldMatrix);
    drawable.draw(device, time);
}
} // namespace

void VoxelCapture::setFrame(const float cameraWorld[16], float s)
{
    camPos[0] = cameraWorld[3];
    camPos[1] = cameraWorld[7];
    camPos[2] = cameraWorld[11];
    // A degenerate camera keeps the last axis rather than dividing by zero.
    Vec3 axis(cameraWorld[8], cameraWorld[9], cameraWorld[10]);
    if (normalise(axis)) {
        camDir[0] = axis.x;
        camDir[1] = axis.y;
        camDir[2] = axis.z;
    }
    vsSize = s;
    const float centre = s > 0.0f ? 0.5f / s : 0.0f;
    vsCenter[0] = vsCenter[1] = vsCenter[2] = centre;
}

void VoxelCapture::capture(Device* device, VoxelScape& scape, Node* cubeMaterial, float time)
{
    if (sources.empty()) {
        if (cubeMaterial)
            cubeMaterial->enabled = false;
        return;
    }
    if (cubeMaterial)
        cubeMaterial->enabled = true;
    device->setProgram(program.get());
    if (program) {
        program->setUniform3fv("camPos", camPos);
        program->setUniform3fv("camDir", camDir);
        program->setUniform3fv("vsCenter", vsCenter);
        program->setUniform1f("vsSize", vsSize);
    }
    scape.pointCount = 0;
    device->disableRasterization();
    device->beginTransformFeedback(scape.query.get(), scape.pointBuffer.get());
    device->setVertexArrayObject(array.get());
    for (const Ref<Drawable>& source : sources)
        captureOne(device, *source, time);
    device->setVertexArrayObject(nullptr);
    for (Extra& extra : extras) {
        device->setVertexArrayObject(extra.array.get());
        captureOne(device, *extra.drawable, time);
        device->setVertexArrayObject(nullptr);
        extra.drawable->enabled = false;
    }
    scape.endCapture(device);
}
