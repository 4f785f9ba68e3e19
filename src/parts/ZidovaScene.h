// The robot (beats 216 to 256): a robot creature walks through the town. Ribbon tentacles
// stream from its emitter points and slide round its body, every emitter leaves a trail of
// glowing sparks, and when the voxel switch says so the robot turns to cubes that a distortion
// blows away from its body. The trails and ribbons carry their history from frame to frame.
#pragma once

#include "effects/ParticleSystem.h"
#include "parts/DemoScene.h"
#include "parts/RobotRig.h"
#include "parts/RobotTentacles.h"
#include "parts/VoxelDissolve.h"

#include <vector>

class ZidovaScene : public DemoScene {
public:
    static constexpr int32_t robotItem = 4;       // the scene file's item the robot hangs from
    static constexpr float firstBeat = 216.0f;    // the robot stands here when the part starts
    static constexpr int32_t strandPoints = 64;
    static constexpr float segmentLength = 0.5f;
    static constexpr float ribbonHalfWidth = 0.1f;
    static constexpr float bodyRadius = 2.0f;     // the sphere the ribbons slide round
    static constexpr float wobble = 0.5f;         // of the strands' steering

    ZidovaScene();
    void terminate() override;
    // With the voxels on, captures the robot's parts and shows the cubes instead of them;
    // otherwise shows the parts. Then the common render.
    void render(Device* device, float time, float frameTime) override;
    Node* forwardNode(float) override { return trailNode.get(); }
    // Lays the trails and ribbons out as at the part's start and replays the emitters' step
    // over the frames a run drew before `frame`.
    void catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame) override;

    // The emitters' step at time with the robot's tree as it stands: the trails aged by dt
    // and, while the emission is above one half, fed at every emitter; each strand's head
    // moved to its emitter, steered by the emitter's travel. Records and points only.
    void stepEmitters(float time, float dt);
    // The trails, ribbons and previous heads as at the part's start (the robot's tree updated
    // to firstBeat).
    void resetEmitters();

    Ref<Material> robotMaterial, ribbonMaterial;
    Ref<VAOModel> robotModel;
    RobotRig rig;
    RobotTentacles tentacles;
    Ref<SubModel> ribbonDrawable;
    ParticleTrail trail{0};
    Ref<Node> trailNode;
    VoxelDissolve voxels; // its sources are the robot's parts
    Ref<Envelope> emission, distortion;
    float extra[3] = {1.0f, 1.0f, 1.0f}; // carried by the cache file, unused
    float distortAmount = 0.0f;
    float distortPos[3] = {0.0f, 0.0f, 0.0f};

protected:
    bool readSceneBlocks(InputStream& stream) override;
    bool writeSceneBlocks(OutputStream& stream) override;
    bool createContent(Group* root, const LightwaveSceneLoader& loader) override;
    void updateContent(float time, float frameTime) override;

private:
    bool createRobot(Group* root, const LightwaveSceneLoader& loader);
    bool createRibbons(Group* root);
    bool createVoxels(Group* root);
    bool createTrails(Group* root);
};
