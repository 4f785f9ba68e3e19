// ZidovaScene: the robot built from its scene items under a grey material, a ribbon tentacle and
// a spark trail per emitter, the voxel scape over its parts blown from its body, the emitters'
// step every frame.
#include "parts/ZidovaScene.h"

#include "core/Stream.h"
#include "rend/Registries.h"
#include "rend/VertexArrayObject.h"
#include "runtime/FrameGrid.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>

ZidovaScene::ZidovaScene() : DemoScene("roboylscene") {}

void ZidovaScene::terminate()
{
    // Every member goes back to its default so a later create starts from nothing; the common
    // terminate runs last.
    voxels.release();
    rig = RobotRig();
    trail = ParticleTrail(0);
    robotMaterial = ribbonMaterial = nullptr;
    robotModel = nullptr;
    tentacles = RobotTentacles();
    ribbonDrawable = nullptr;
    trailNode = nullptr;
    emission = distortion = nullptr;
    DemoScene::terminate();
}

bool ZidovaScene::readSceneBlocks(InputStream& stream)
{
    // The block order is the cache file's layout after the three extra floats: voxel size, voxel
    // switch, emission, distortion; writeSceneBlocks must keep the same order.
    return readBlocks(stream, extra, 3,
                      {&voxels.voxelSize, &voxels.voxelSwitch, &emission, &distortion});
}

bool ZidovaScene::writeSceneBlocks(OutputStream& stream)
{
    return writeBlocks(stream, extra, 3,
                       {voxels.voxelSize.get(), voxels.voxelSwitch.get(), emission.get(),
                        distortion.get()});
}

bool ZidovaScene::createContent(Group* root, const LightwaveSceneLoader& loader)
{
    // Order matters and && stops at the first failure: the ribbons need the robot's emitters, the
    // capture's sources come from createRobot, and the trails are sized by the emitter count.
    return createRobot(root, loader) && createRibbons(root) && createVoxels(root)
           && createTrails(root);
}

bool ZidovaScene::createRobot(Group* root, const LightwaveSceneLoader& loader)
{
    Mesh* mesh = meshRegistry().find("zidova");
    robotMaterial = texturedMaterial("qlx/geometry_dot3", robotTextures());
    if (!mesh || !robotMaterial) {
        log("unable to build the robot");
        return false;
    }
    addChild(root, robotMaterial.get(), true);
    std::vector<std::string> problems;
    // addRobot can report problems even when it succeeds; all of them are logged before its result
    // is checked.
    const bool added = addRobot(*robotMaterial, *mesh, loader, robotItem, rig, robotModel, problems);
    for (const std::string& problem : problems)
        log("%s", problem.c_str());
    if (!added)
        return false;
    // Ribbons and trails are built per emitter, so a robot without emitters fails here.
    if (rig.emitters.empty()) {
        log("the robot has no emitters");
        return false;
    }
    // The capture dissolves the robot's parts; the voxels are created later, and create leaves
    // sources as they are.
    voxels.capture.sources = rig.parts;
    return true;
}

bool ZidovaScene::createRibbons(Group* root)
{
    ribbonMaterial = texturedMaterial("qlx/flagellum", ribbonTextures());
    if (!ribbonMaterial
        || !tentacles.create(rig.emitters, strandPoints, segmentLength, ribbonHalfWidth)) {
        log("unable to build the tentacles");
        return false;
    }
    // The ribbons slide round a sphere of radius bodyRadius, whose centre stepEmitters moves to
    // the robot's root each step.
    tentacles.flagellum->sphereRadius = bodyRadius;
    addChild(root, ribbonMaterial.get(), true);
    const DynamicMesh built = addDynamicMesh(ribbonMaterial.get(), *tentacles.flagellum->mesh);
    ribbonDrawable = built.drawable;
    return ribbonDrawable != nullptr;
}

bool ZidovaScene::createVoxels(Group* root)
{
    const char* problem = nullptr;
    // The distortion's point and amount are passed by address, so each update's values reach the
    // cubes.
    if (!voxels.create(root, "qlx/vs_draw2", meshRegistry().find("zidova"),
                       VoxelDissolve::makeCubes<InstancedZidovaVoxels>, detailParams, &problem,
                       distortPos, &distortAmount)) {
        log("%s", problem);
        return false;
    }
    return true;
}

bool ZidovaScene::createTrails(Group* root)
{
    const int32_t emitters = int32_t(rig.emitters.size());
    trail = ParticleTrail(emitters);
    // The system holds ringSize records per emitter, e.g. 4 emitters hold 4·ringSize records.
    trail.system->allocate(ParticleTrail::ringSize * emitters);
    trailNode = addForwardEffect(root, "qlx/cparticle", {trail.system.get()},
                                 {{"stars_color_lut", "stars_color_lut"}, {"decaylut", "decaylut"}});
    if (!trailNode)
        return false;
    // The reset must follow the allocation, since it clears the records just allocated.
    resetEmitters();
    return true;
}

void ZidovaScene::resetEmitters()
{
    // A node's world matrix is the identity until its first update: bring the robot to where
    // it stands when the part starts before laying the strands out from it.
    updateSubtree(rig.root.get(), firstBeat);
    std::fill(trail.system->records.begin(), trail.system->records.end(), ParticleRecord());
    std::fill(trail.slots.begin(), trail.slots.end(), 0);
    tentacles.reset();
}

void ZidovaScene::stepEmitters(float time, float dt)
{
    // Trails age on every step, even while emission is off, so sparks already out keep decaying.
    trail.age(dt);
    if (emission && emission->evaluate(time) > 0.5f)
        for (size_t i = 0; i < rig.emitters.size(); ++i) {
            const float* p = rig.emitters[i]->transform.worldPosition;
            trail.emit(int32_t(i), Vec3(p[0], p[1], p[2]));
        }
    const float* body = rig.root->transform.worldPosition;
    tentacles.flagellum->sphereCentre = Vec3(body[0], body[1], body[2]);
    tentacles.step(time, wobble);
}

void ZidovaScene::updateContent(float time, float frameTime)
{
    // The step comes first so that this frame's records and points are the ones uploaded.
    stepEmitters(time, frameTime);
    trail.system->upload();
    if (camera)
        voxels.setFrame(camera->transform.worldMatrix, time);
    // No distortion envelope means an amount of 0.
    distortAmount = distortion ? distortion->evaluate(time) : 0.0f;
    std::copy(rig.root->transform.worldPosition, rig.root->transform.worldPosition + 3, distortPos);
    tentacles.upload();
}

void ZidovaScene::render(Device* device, float time, float frameTime)
{
    voxels.apply(device, time);
    DemoScene::render(device, time, frameTime);
}

void ZidovaScene::catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame)
{
    // Common catch-up first; without ribbons or a rig, as after a failed create, there is nothing
    // to replay.
    DemoScene::catchUp(device, grid, first, frame);
    if (!tentacles.flagellum || !rig.root)
        return;
    resetEmitters();
    // Every replayed frame lasts one grid step: frames first up to frame minus 1 run at
    // grid.beat(f), each with dt of grid.seconds.
    const float dt = static_cast<float>(grid.seconds);
    for (int64_t f = first; f < frame; ++f) {
        const float t = grid.beat(f);
        // The tree is updated by hand at each frame's beat, since stepEmitters reads the emitters'
        // world positions.
        updateSubtree(rig.root.get(), t);
        stepEmitters(t, dt);
        tentacles.replayWrite();
    }
}
