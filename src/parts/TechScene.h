// The tech part (beats 256 to 335.9), the climax: three of the robot creatures stand in the
// square with their tentacles; the voxel mode picks, as a three-bit mask, which of them show as
// cubes, blown away from the "Distort" point; the post chain's distortion pulses; from beat 320
// the end text fades in over ten beats, multiplying the frame.
#pragma once

#include "parts/DemoScene.h"
#include "parts/RobotRig.h"
#include "parts/RobotTentacles.h"
#include "parts/VoxelDissolve.h"
#include "rend/SamplerSet.h"
#include "rend/VertexArrayObject.h"

class TechScene : public DemoScene {
public:
    static constexpr int32_t robotCount = 3;
    static constexpr int32_t robotItems[robotCount] = {4, 43, 81}; // the scene file's roots
    static constexpr float firstBeat = 256.0f;
    static constexpr float textBeat = 320.0f, textBeats = 10.0f;
    static constexpr int32_t strandPoints = 32;
    static constexpr float segmentLength = 0.25f;
    static constexpr float ribbonHalfWidth = 0.1f;
    static constexpr float wobble = 0.125f;

    TechScene();
    void terminate() override;
    // The post chain's distortion from its envelope, then the common update.
    void update(float time, float frameTime) override;
    // Robots whose bit of the voxel mode is set are captured into cubes and hidden; the others
    // show. Then the common render.
    void render(Device* device, float time, float frameTime) override;
    // The common overlay, then from beat 320 the end text multiplying the frame.
    void renderOverlay(Device* device, const float* viewMatrix, float time) override;
    // Lays the strands out as at the part's start and replays them over the frames a run drew.
    void catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame) override;

    // The robots shown as cubes for a voxel mode value: bits 0 to 2 of its floor (robots 1 to
    // 3); 0 for a value below 0, too large for the mask to mean anything, or not a number.
    static int32_t voxelMask(float mode);
    // The end text's fade at time: 0 up to 320, smoothstep to 1 at 330, then 1.
    static float textFade(float time);
    // Whether the overlay draws the end text at time (after 320 only).
    static bool showsText(float time) { return time > textBeat; }

    Ref<Material> robotMaterial, ribbonMaterial;
    RobotRig robots[robotCount];
    Ref<VAOModel> robotModels[robotCount];
    Ref<Node> distortNode;
    RobotTentacles tentacles;
    Ref<SubModel> ribbonDrawable;
    VoxelDissolve voxels; // its sources are chosen each frame from the robots' parts
    Ref<Envelope> voxelMode, distortion, blitDistortion;
    float extra[3] = {1.0f, 1.0f, 1.0f}; // carried by the cache file, unused
    float distortAmount = 0.0f;
    float distortPos[3] = {0.0f, 0.0f, 0.0f};
    float lastTextFade = 0.0f; // of the last end text drawn, for tests

    Ref<Program> textProgram; // "qlx/loading"
    Ref<SamplerSet> textSamplers;
    Ref<VertexBuffer> quad;
    Ref<VertexArrayObject> textArray;

protected:
    bool readSceneBlocks(InputStream& stream) override;
    bool writeSceneBlocks(OutputStream& stream) override;
    bool createContent(Group* root, const LightwaveSceneLoader& loader) override;
    void updateContent(float time, float frameTime) override;

private:
    bool createRobots(Group* root, const LightwaveSceneLoader& loader);
    bool createRibbons(Group* root);
    bool createEndText();
    void resetTentacles();
};
