// The clock (beats 148 to 216): a clock tower before the south gate; cyan tubes grow round it in
// three waves (to 180, to 196, from 196), each closing in bursts of particles; when the voxel
// switch says so the tower's upper part dissolves into cubes, and from 196 the third wave's
// tubes with it. The third wave rides the clock's parent node.
#pragma once

#include "effects/ParticleSystem.h"
#include "effects/ShapeExtrude.h"
#include "effects/VoxelCapture.h"
#include "parts/DemoScene.h"
#include "parts/VoxelDissolve.h"

#include <vector>

class ClockScene : public DemoScene {
public:
    static constexpr float wave2Beat = 180.0f; // wave 2 animates from here, wave 1 stays
    static constexpr float wave3Beat = 196.0f;
    static constexpr int32_t voxelLayer = 8;   // the clock's layer that dissolves

    ClockScene();
    void terminate() override;
    // With the voxels on, captures the sources (and from beat 196 wave 3, hidden for good once
    // captured) and shows the cubes instead of the sources; otherwise shows the sources. Then
    // the common render.
    void render(Device* device, float time, float frameTime) override;
    Node* forwardNode(float) override { return particleNode.get(); }
    // The waves before the active one as a run last wrote them (on its last frame before the
    // next wave's beat), the later ones as built, and wave 3 hidden for good when an earlier
    // frame after its beat captured it.
    void catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame) override;

    // The wave whose extrusion is rewritten at time: 0 before 180, 1 before 196, then 2.
    static int32_t activeWave(float time);
    // The clock's layer material: 0 ("medieval16") for layers 1 to 3 and 8, 1 ("con006") for 4
    // to 7; -1 for a layer the clock does not have.
    static int32_t layerMaterial(int32_t layer);

    Ref<Node> clockParent;
    Ref<Material> clockMaterials[2];
    Ref<Material> extrusionMaterial;
    Ref<ShapeExtrude> extrusions[3];
    Ref<SubModel> extrusionDrawables[3];
    Ref<Node> extrusionModels[3];
    Ref<ParticleSystem> particles[3];
    Ref<Node> particleNode;
    VoxelDissolve voxels; // its sources are the clock's layer-8 sub-models
    // The wave-3 extrusion over its own capture array; once captured its drawable stays hidden.
    VoxelCapture::Extra wave3Capture;
    Ref<Envelope> distortion[3];
    float uvwScale[3] = {1.0f, 1.0f, 1.0f};

protected:
    bool readSceneBlocks(InputStream& stream) override;
    bool writeSceneBlocks(OutputStream& stream) override;
    bool createContent(Group* root, const LightwaveSceneLoader& loader) override;
    void updateContent(float time, float frameTime) override;

private:
    bool createClock(Group* root, const LightwaveSceneLoader& loader);
    bool createWaves(Group* root, const LightwaveSceneLoader& loader);
    bool createVoxels(Group* root);
};
