// TechScene: three robots from their scene items, their tentacles, the voxel mode's choice of
// which turn to cubes, the distortion point, and the end text.
#include "parts/TechScene.h"

#include "core/Stream.h"
#include "post/MultiPassEngine.h"
#include "rend/Device.h"
#include "rend/Registries.h"
#include "runtime/FrameGrid.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <cmath>

TechScene::TechScene() : DemoScene("techscene") {}

// Each robot and the tentacles are replaced by default-constructed values. releaseQuad pairs with
// the acquireQuad in createEndText.
void TechScene::terminate()
{
    voxels.release();
    for (int32_t k = 0; k < robotCount; ++k) {
        robots[k] = RobotRig();
        robotModels[k] = nullptr;
    }
    tentacles = RobotTentacles();
    robotMaterial = ribbonMaterial = nullptr;
    ribbonDrawable = nullptr;
    distortNode = nullptr;
    voxelMode = distortion = blitDistortion = nullptr;
    textArray = nullptr;
    textSamplers = nullptr;
    textProgram = nullptr;
    MultiPassEngine::releaseQuad(quad);
    DemoScene::terminate();
}

// The range check turns negative values, NaN and anything of 2^31 or more into 0 before the cast.
// Only the low three bits are kept: 5.7 floors to 5, binary 101, which turns robots 0 and 2 to
// cubes; 9.2 gives 9 & 7 = 1, robot 0 alone.
int32_t TechScene::voxelMask(float mode)
{
    if (!(mode >= 0.0f && mode < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(std::floor(mode)) & 7;
}

// Clamps the progress to [0, 1] and eases it with 3d² − 2d³. It is 0 before textBeat and 1 from
// textBeat + textBeats on; d = 0.25 gives 0.15625, and d = 0.5 gives 0.5.
float TechScene::textFade(float time)
{
    const float d = std::fmin(std::fmax((time - textBeat) / textBeats, 0.0f), 1.0f);
    return d * d * (3.0f - 2.0f * d);
}

bool TechScene::readSceneBlocks(InputStream& stream)
{
    // The four envelopes are read in the same order writeSceneBlocks writes them.
    return readBlocks(stream, extra, 3,
                      {&voxels.voxelSize, &voxelMode, &distortion, &blitDistortion});
}

bool TechScene::writeSceneBlocks(OutputStream& stream)
{
    return writeBlocks(stream, extra, 3,
                       {voxels.voxelSize.get(), voxelMode.get(), distortion.get(),
                        blitDistortion.get()});
}

bool TechScene::createContent(Group* root, const LightwaveSceneLoader& loader)
{
    const char* problem = nullptr;
    // The robots come first, because the ribbons gather their emitters from the robot rigs.
    if (!createRobots(root, loader) || !createRibbons(root))
        return false;
    // distortPos and distortAmount are handed over by address, so the values updateContent writes
    // into them are the ones the voxels use each frame.
    if (!voxels.create(root, "qlx/vs_draw2", meshRegistry().find("zidova"),
                       VoxelDissolve::makeCubes<InstancedTechVoxels>, detailParams, &problem,
                       distortPos, &distortAmount)) {
        log("%s", problem);
        return false;
    }
    // Room for every robot's parts, so choosing a frame's sources never allocates.
    size_t parts = 0;
    for (const RobotRig& robot : robots)
        parts += robot.parts.size();
    voxels.capture.sources.reserve(parts);
    return createEndText();
}

bool TechScene::createRobots(Group* root, const LightwaveSceneLoader& loader)
{
    Mesh* mesh = meshRegistry().find("zidova");
    robotMaterial = texturedMaterial("qlx/geometry_dot3", robotTextures());
    if (!mesh || !robotMaterial) {
        log("unable to build the robots");
        return false;
    }
    const std::vector<SceneItem>& items = loader.getItems();
    addChild(root, robotMaterial.get(), true);
    // The walk's problem lines are logged even when the robot is added; a failed robot stops the
    // loop.
    for (int32_t k = 0; k < robotCount; ++k) {
        std::vector<std::string> problems;
        const bool added = addRobot(*robotMaterial, *mesh, loader, robotItems[k], robots[k],
                                    robotModels[k], problems);
        for (const std::string& problem : problems)
            log("%s", problem.c_str());
        if (!added)
            return false;
    }
    distortNode = new Group();
    const int32_t distort = loader.findItem("Distort");
    // findItem gives a negative index when the item is missing, and the distortion node then stays
    // unplaced.
    if (distort >= 0)
        loader.applyItem(distortNode.get(), items[size_t(distort)], true);
    else
        log("the scene has no Distort item: the cubes are blown from the origin");
    addChild(robotMaterial.get(), distortNode.get(), true);
    return true;
}

bool TechScene::createRibbons(Group* root)
{
    // One strand for every emitter of the three robots, in robot order.
    std::vector<Ref<Node>> emitters;
    for (const RobotRig& robot : robots)
        emitters.insert(emitters.end(), robot.emitters.begin(), robot.emitters.end());
    ribbonMaterial = texturedMaterial("qlx/flagellum", ribbonTextures());
    if (!ribbonMaterial
        || !tentacles.create(emitters, strandPoints, segmentLength, ribbonHalfWidth)) {
        log("unable to build the tentacles");
        return false;
    }
    addChild(root, ribbonMaterial.get(), true);
    ribbonDrawable = addDynamicMesh(ribbonMaterial.get(), *tentacles.flagellum->mesh).drawable;
    if (!ribbonDrawable)
        return false;
    // Runs only once the strands exist, so reset has something to lay out.
    resetTentacles();
    return true;
}

bool TechScene::createEndText()
{
    textProgram = programRegistry().find("qlx/loading");
    Texture* text = textureRegistry().find("endtext");
    quad = MultiPassEngine::acquireQuad();
    if (!textProgram || !text || !quad) {
        log("unable to set up the end text");
        return false;
    }
    textSamplers = new SamplerSet();
    textArray = VertexArrayObjectBuilder::buildVertexArrayObject(textProgram.get(), quad.get(),
                                                                 nullptr);
    // addTexture runs first; textArray is tested only after it succeeds.
    if (!textSamplers->addTexture(textProgram.get(), "loading", text) || !textArray) {
        log("unable to set up the end text");
        return false;
    }
    return true;
}

void TechScene::resetTentacles()
{
    // A node's world matrix is the identity until its first update: bring the robots to where
    // they stand when the part starts before laying the strands out from them.
    for (const RobotRig& robot : robots)
        updateSubtree(robot.root.get(), firstBeat);
    tentacles.reset();
}

void TechScene::update(float time, float frameTime)
{
    // The blit distortion is set before the base update.
    if (blitEngine && blitDistortion)
        blitEngine->distortParams[2] = blitDistortion->evaluate(time);
    DemoScene::update(time, frameTime);
}

void TechScene::updateContent(float time, float)
{
    // The distortion point comes from the node's world position as the last tree update left it.
    std::copy(distortNode->transform.worldPosition, distortNode->transform.worldPosition + 3,
              distortPos);
    distortAmount = distortion ? distortion->evaluate(time) : 0.0f;
    if (camera)
        voxels.setFrame(camera->transform.worldMatrix, time);
    tentacles.step(time, wobble);
    // step must come before upload, so the mesh gets this frame's heads.
    tentacles.upload();
}

void TechScene::render(Device* device, float time, float frameTime)
{
    const int32_t mask = voxelMask(voxelMode ? voxelMode->evaluate(time) : 0.0f);
    // The sources are rebuilt every frame from the mask, into room createContent reserved. Every
    // part is re-enabled whether or not it becomes cubes.
    voxels.capture.sources.clear();
    for (int32_t k = 0; k < robotCount; ++k) {
        const bool cubes = (mask >> k) & 1;
        for (const Ref<Drawable>& part : robots[k].parts) {
            part->enabled = true;
            if (cubes)
                voxels.capture.sources.push_back(part);
        }
    }
    // The voxel pass is told whether any robot turned to cubes this frame.
    voxels.apply(device, time, mask != 0);
    DemoScene::render(device, time, frameTime);
}

void TechScene::renderOverlay(Device* device, const float* viewMatrix, float time)
{
    DemoScene::renderOverlay(device, viewMatrix, time);
    if (!showsText(time) || !textArray || !stateSet)
        return;
    // The fade at this time is kept in lastTextFade as well as sent to the shader.
    lastTextFade = textFade(time);
    // The text multiplies the frame: source times the target's colour, nothing of the target
    // added.
    BlendState multiply = additiveBlendState();
    multiply.sourceColor = BlendDestinationColor;
    multiply.destinationColor = BlendZero;
    device->setBlendState(multiply);
    device->setProgram(textProgram.get());
    textProgram->setUniform1f("fade", lastTextFade);
    device->setSamplerSet(textSamplers.get());
    device->setVertexArrayObject(textArray.get());
    device->drawArrays(PrimitiveTriangleStrip, 0, 4);
    device->setVertexArrayObject(nullptr);
    device->setSamplerSet(nullptr);
    // Puts back the additive blend that the multiply replaced.
    device->setBlendState(additiveBlendState());
}

void TechScene::catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame)
{
    DemoScene::catchUp(device, grid, first, frame);
    if (!tentacles.flagellum)
        return;
    // Lays the strands out at firstBeat again, then replays each earlier frame's robot pose and
    // head step. The ribbons are written into scratch, not the mesh, so they carry their history
    // up to frame.
    resetTentacles();
    for (int64_t f = first; f < frame; ++f) {
        const float t = grid.beat(f);
        for (const RobotRig& robot : robots)
            updateSubtree(robot.root.get(), t);
        tentacles.step(t, wobble);
        tentacles.replayWrite();
    }
}
