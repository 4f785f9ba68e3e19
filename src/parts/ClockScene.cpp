// ClockScene: the clock by layers under its two materials riding its parent, the three waves of
// tubes with their path particles and bursts, the voxel scape over the clock's eighth layer
// (and wave 3 from its beat), the distortion envelopes into the blit engine.
#include "parts/ClockScene.h"

#include "core/Stream.h"
#include "effects/InstancedVoxels.h"
#include "effects/ShapeFunctor.h"
#include "rend/Registries.h"
#include "rend/VertexArrayObject.h"
#include "runtime/FrameGrid.h"
#include "scene/Controller.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The size factor handed to every path functor of the three waves.
const float pathSizeFactor = 0.05f;
const float particleSize = 12.0f;
const char* const clockProgram = "qlx/geometry_dot3";

// wave indexes the seed lists, count is the number of particles, and birth and death bound their
// lifetime around the centre.
struct Burst {
    int32_t wave, count;
    float birth, death;
    Vec3 centre;
};

// On the four dials, then on the clock's axis, at the dials' height.
const float dialHeight = 13.4f, dialOut = 4.2f;
// Wave index 0 bursts on the four dials; wave index 1 bursts from the axis and then on the dials;
// wave index 2 bursts once from the axis.
const Burst bursts[] = {
    {0, 200, 180.0f, 188.0f, {0, dialHeight, dialOut}},
    {0, 200, 180.0f, 188.0f, {0, dialHeight, -dialOut}},
    {0, 200, 180.0f, 188.0f, {dialOut, dialHeight, 0}},
    {0, 200, 180.0f, 188.0f, {-dialOut, dialHeight, 0}},
    {1, 500, 187.5f, 195.5f, {0, dialHeight, 0}},
    {1, 200, 188.0f, 196.0f, {0, dialHeight, dialOut}},
    {1, 200, 188.0f, 196.0f, {0, dialHeight, -dialOut}},
    {1, 200, 188.0f, 196.0f, {dialOut, dialHeight, 0}},
    {1, 200, 188.0f, 196.0f, {-dialOut, dialHeight, 0}},
    {2, 500, 195.5f, 203.5f, {0, dialHeight, 0}},
};

} // namespace

ClockScene::ClockScene() : DemoScene("clockscene") {}

// Before wave2Beat the answer is 0, from wave2Beat up to wave3Beat it is 1, and from wave3Beat on
// it is 2.
int32_t ClockScene::activeWave(float time)
{
    return time < wave2Beat ? 0 : time < wave3Beat ? 1 : 2;
}

// Layers 4 to 7 take the second material and the other layers from 1 to voxelLayer take the first.
// Any other layer answers −1, which createClock skips.
int32_t ClockScene::layerMaterial(int32_t layer)
{
    if (layer < 1 || layer > voxelLayer)
        return -1;
    return (layer >= 4 && layer <= 7) ? 1 : 0;
}

// The voxel scape is released first. The extra is then reset so its handles on wave 3's array and
// drawable drop with the rest before the base class tears down.
void ClockScene::terminate()
{
    voxels.release();
    wave3Capture = VoxelCapture::Extra();
    for (int w = 0; w < 3; ++w) {
        extrusions[w] = nullptr;
        extrusionDrawables[w] = nullptr;
        extrusionModels[w] = nullptr;
        particles[w] = nullptr;
        distortion[w] = nullptr;
    }
    clockMaterials[0] = clockMaterials[1] = nullptr;
    extrusionMaterial = nullptr;
    particleNode = nullptr;
    clockParent = nullptr;
    DemoScene::terminate();
}

// The envelope order must match writeSceneBlocks for a written file to read back.
bool ClockScene::readSceneBlocks(InputStream& stream)
{
    return readBlocks(stream, uvwScale, 3,
                      {&voxels.voxelSize, &voxels.voxelSwitch, &distortion[0], &distortion[1],
                       &distortion[2]});
}

bool ClockScene::writeSceneBlocks(OutputStream& stream)
{
    return writeBlocks(stream, uvwScale, 3,
                       {voxels.voxelSize.get(), voxels.voxelSwitch.get(), distortion[0].get(),
                        distortion[1].get(), distortion[2].get()});
}

// The steps run in order and stop at the first failure. The waves ride clockParent, and the voxels
// capture a clock layer and wave 3's mesh.
bool ClockScene::createContent(Group* root, const LightwaveSceneLoader& loader)
{
    return createClock(root, loader) && createWaves(root, loader) && createVoxels(root);
}

bool ClockScene::createClock(Group* root, const LightwaveSceneLoader& loader)
{
    // The clock's parent: the parent item of its first layer. Updated in the tree ahead of the
    // nodes that ride it.
    const SceneItem* parentItem = nullptr;
    // The first clock layer found decides the parent item.
    for (const SceneItem& item : loader.getItems())
        if (item.itemKind == ItemObjectLayer && item.name.find("clock") != std::string::npos) {
            parentItem = item.parentItem;
            break;
        }
    clockParent = new Group();
    if (parentItem) {
        loader.applyItem(clockParent.get(), *parentItem, true);
        clockParent->transform.flags |= Animated;
    } else {
        log("the clock has no parent item: it stands still");
    }
    addChild(root, clockParent.get(), true);

    Mesh* mesh = meshRegistry().find("clock");
    clockMaterials[0] = detailMaterial(clockProgram, "medieval16-diff", "medieval16-spec",
                                       "medieval16-dot3", "black");
    clockMaterials[1] = detailMaterial(clockProgram, "con006-diff", "con006-spec", "con006-dot3",
                                       "black");
    // Both materials and the clock mesh are required, or no part of the clock is built.
    if (!mesh || !clockMaterials[0] || !clockMaterials[1]) {
        log("unable to build the clock");
        return false;
    }
    Ref<VAOModel> models[2];
    // Each material gets its own vertex array because the array is built on that material's
    // program.
    for (int m = 0; m < 2; ++m) {
        Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
            clockMaterials[m]->program.get(), mesh->vertexBuffer.get(), mesh->indexBuffer.get());
        if (!array) {
            log("unable to build the clock's vertex array");
            return false;
        }
        models[m] = new VAOModel(array.get());
        models[m]->addController(new ClockParentTransform(clockParent.get()));
        addChild(root, clockMaterials[m].get(), true);
        addChild(clockMaterials[m].get(), models[m].get(), true);
    }
    // A second pass makes each clock layer a sub-model over mesh bin layer − 1, placed under the
    // model of its material.
    for (const SceneItem& item : loader.getItems()) {
        if (item.itemKind != ItemObjectLayer || item.name.find("clock") == std::string::npos)
            continue;
        const int32_t m = layerMaterial(item.layer);
        // Layers are numbered from 1, so a layer equal to bins.size() still names the last bin.
        if (m < 0 || item.layer > static_cast<int32_t>(mesh->bins.size())) {
            log("the clock item %s names layer %d, which the clock does not have",
                item.name.c_str(), item.layer);
            continue;
        }
        Ref<SubModel> part = new SubModel(mesh->bins[size_t(item.layer - 1)]);
        loader.applyItem(part.get(), item, true);
        addChild(models[m].get(), part.get(), true);
        // The voxel layer is both drawn and captured as a voxel source.
        if (item.layer == voxelLayer)
            voxels.capture.sources.push_back(part);
    }
    return true;
}

bool ClockScene::createWaves(Group* root, const LightwaveSceneLoader& loader)
{
    // One material serves all three waves and reads the scene's time through the pointer it is
    // given.
    extrusionMaterial = detailMaterial("qlx/wobler", "con006-diff", "con006-spec", "con006-dot3",
                                       "black", uvwScale, &sceneTime);
    if (!extrusionMaterial)
        return false;
    addChild(root, extrusionMaterial.get(), true);

    const char* const names[3] = {"Extrude", "Fxtrude", "Gxtrude"};
    const uint32_t ringsPerUnit[3] = {12, 12, 9};
    std::vector<ParticleSeed> seeds[3];
    for (int w = 0; w < 3; ++w) {
        extrusions[w] = new ShapeExtrude();
        extrusions[w]->ringsPerUnit = ringsPerUnit[w];
        // Waves 2 and 3 tile once round the tube and a quarter along it.
        if (w > 0)
            extrusions[w]->setTiling(1.0f, 0.25f);
        // Nine points round a square turned by an eighth, from k = 8 down to 0.
        extrusions[w]->newProfile();
        // Every point lies √2 from the axis. For example, k = 0 gives (1, 1) with normal (0.707,
        // 0.707). Counting k down walks the points anticlockwise, as the tube indices need.
        for (int k = 8; k >= 0; --k) {
            const float a = static_cast<float>(k) * 6.2831855f / 9.0f;
            const float x = std::cos(a) + std::sin(a), y = std::cos(a) - std::sin(a);
            const float length = std::sqrt(x * x + y * y);
            extrusions[w]->addPoint(x, y, x / length, y / length);
        }
    }
    bool first[3] = {true, true, true};
    for (const SceneItem& item : loader.getItems()) {
        // An item feeds only the first wave whose name it contains; the break below ends the
        // search.
        for (int w = 0; w < 3; ++w) {
            if (item.name.find(names[w]) == std::string::npos)
                continue;
            Envelope* channels[7];
            bool complete = true;
            for (int c = 0; c < 7; ++c) {
                channels[c] = item.channels[c].get();
                // A channel counts only when it exists and has at least one key, because the
                // segment times come from keys.
                complete = complete && channels[c] && channels[c]->getFirstKey();
            }
            if (!complete) {
                log("the path %s lacks a channel", item.name.c_str());
                break;
            }
            ShapeExtrude& extrusion = *extrusions[w];
            // After a wave's first segment, each further segment starts from a copy of its first
            // profile.
            if (!first[w])
                extrusion.copyFirstProfile();
            first[w] = false;
            // Waves 1 and 2 in world space; wave 3 in the parent's, carried by its nodes.
            ShapeFunctor* path = w < 2
                                     ? static_cast<ShapeFunctor*>(
                                           new EnvelopeShapeFunctor(channels, pathSizeFactor))
                                     : new ClockShape2Functor(channels, pathSizeFactor);
            // The segment spans the first to last key of the x channel.
            extrusion.addSegment(path, channels[0]->getFirstKey()->time,
                                 channels[0]->getLastKey()->time);
            seedPath(seeds[w], channels);
            break;
        }
    }
    // The bursts join each wave's seeds after its path particles.
    for (const Burst& burst : bursts)
        seedBurst(seeds[burst.wave], burst.count, 1.0f, burst.birth, burst.death, burst.centre);

    for (int w = 0; w < 3; ++w) {
        particles[w] = makeParticles(seeds[w], particleSize);
        // The particle sets are made before the tubes are built, so a failed build leaves them in
        // place.
        if (!extrusions[w]->build()) {
            log("unable to build the tubes of wave %d", w + 1);
            return false;
        }
        const DynamicMesh built = addDynamicMesh(extrusionMaterial.get(), *extrusions[w]->mesh);
        if (!built.drawable)
            return false;
        extrusionModels[w] = built.model;
        extrusionDrawables[w] = built.drawable;
    }
    // Only wave 3's tube model rides the parent, matching its functor, which works in the parent's
    // space.
    extrusionModels[2]->addController(new ClockParentTransform(clockParent.get()));

    particleNode = addForwardEffect(root, "qlx/particle",
                                    {particles[0].get(), particles[1].get(), particles[2].get()});
    if (!particleNode)
        return false;
    // The material's third model draws wave 3's particles, seeded in the parent's space.
    Node* wave3 = particleNode->firstChild.get();
    // Skips two siblings to reach the third child.
    for (int k = 0; k < 2 && wave3; ++k)
        wave3 = wave3->nextSibling.get();
    if (!wave3)
        return false;
    // Wave 3's particles are active from wave3Beat until 1000.
    wave3->addController(new StartStopController(wave3Beat, 1000.0f));
    wave3->addController(new ClockParentTransform(clockParent.get()));
    return true;
}

bool ClockScene::createVoxels(Group* root)
{
    const char* problem = nullptr;
    if (!voxels.create(root, "qlx/vs_draw", meshRegistry().find("clock"),
                       VoxelDissolve::makeCubes<InstancedClockVoxels>, detailParams, &problem)) {
        log("%s", problem);
        return false;
    }
    // The capture array reads wave 3's tube buffers through the capture program, so the tubes can
    // be voxelised without a copy.
    const Mesh& wave3 = *extrusions[2]->mesh;
    wave3Capture.array = VertexArrayObjectBuilder::buildVertexArrayObject(
        voxels.capture.program.get(), wave3.vertexBuffer.get(), wave3.indexBuffer.get());
    wave3Capture.drawable = extrusionDrawables[2];
    // Room for the one extra, so a frame's capture list never allocates.
    voxels.capture.extras.reserve(1);
    if (!wave3Capture.array) {
        log("unable to build the tubes' capture array");
        return false;
    }
    return true;
}

void ClockScene::updateContent(float time, float)
{
    // The envelopes feed the blit engine rotated: the second goes to slot 0, the third to slot 1
    // and the first to slot 2. A missing envelope gives 0.
    if (blitEngine) {
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = distortion[k] ? distortion[k]->evaluate(time) : 0.0f;
        blitEngine->distortParams[0] = d[1];
        blitEngine->distortParams[1] = d[2];
        blitEngine->distortParams[2] = d[0];
    }
    // One extrusion rewritten a frame; the others keep what they were last given.
    if (ShapeExtrude* extrusion = extrusions[activeWave(time)].get()) {
        extrusion->map();
        extrusion->update(time);
        extrusion->unmap();
    }
    if (camera)
        voxels.setFrame(camera->transform.worldMatrix, time);
}

void ClockScene::render(Device* device, float time, float frameTime)
{
    // Once captured, wave 3 shows only as cubes, for good: the capture hid its drawable.
    voxels.capture.extras.clear();
    // The extra is pushed only while the voxels are on after wave3Beat. Clearing first keeps the
    // list at one entry within its reserved room.
    if (voxels.on(time) && time > wave3Beat && wave3Capture.drawable)
        voxels.capture.extras.push_back(wave3Capture);
    voxels.apply(device, time);
    DemoScene::render(device, time, frameTime);
}

// After a jump, each inactive wave is rewritten as its frames would have left it, and wave 3's
// visibility is set from whether any skipped frame captured it.
void ClockScene::catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame)
{
    DemoScene::catchUp(device, grid, first, frame);
    const int32_t active = activeWave(grid.beat(frame));
    const float ends[2] = {wave2Beat, wave3Beat};
    for (int32_t w = 0; w < 3; ++w) {
        ShapeExtrude* extrusion = extrusions[w].get();
        if (!extrusion || w == active)
            continue;
        // Before its beat a later wave is as built; an earlier one as its last frame left it.
        float written = -std::numeric_limits<float>::infinity();
        // An earlier wave takes the beat of its last frame before the next wave's beat. If that
        // frame precedes first, it takes −∞ instead.
        if (w < active) {
            const int64_t last = grid.firstAtOrAfter(ends[w]) - 1;
            if (last >= first)
                written = grid.beat(last);
        }
        extrusion->map();
        extrusion->update(written);
        extrusion->unmap();
    }
    bool captured = false;
    // The scan covers skipped frames from wave3Beat up to but not including frame. It stops at the
    // first frame whose capture would have hidden wave 3's drawable.
    for (int64_t f = std::max(first, grid.firstAtOrAfter(wave3Beat)); f < frame && !captured;
         ++f) {
        const float t = grid.beat(f);
        captured = t > wave3Beat && voxels.on(t);
    }
    if (extrusionDrawables[2])
        extrusionDrawables[2]->enabled = !captured;
}
