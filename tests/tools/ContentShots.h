// What the content tests of the parts share: the built town as heights to check a layout
// against, a part's shots walked beat by beat as its cache cuts between the cameras, with the
// questions asked of every frame (does the camera meet the town, is a point in the picture),
// and the robot creature's item tree as the parts build it, its planted feet watched frame by
// frame.
#pragma once

#include "TownHeights.h"
#include "ZidovaMotion.h"
#include "core/Vec3.h"
#include "post/CachePreamble.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Camera.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Envelope;

// The demo's frames: 60 a second of a song at 125 beats a minute.
constexpr float frameBeats = 125.0f / 3600.0f;

Vec3 worldPosition(const Node& node);

// The built town mesh ("models/scene.rmzh" of the content set) as heights; null when it does not
// load.
std::unique_ptr<tools::TownHeights> builtTownHeights();

// The camera-select envelope picks camera 0 from the part's first beat and camera k + 1 from
// cuts[k], switching exactly on each cut's beat.
::testing::AssertionResult cutsLandOnTheirBeats(const Envelope& select, float firstBeat,
                                                const std::vector<float>& cuts);

class ShotWalk {
public:
    // The file's cameras, chosen by the camera-select envelope, pictures of 16:9.
    ShotWalk(const LightwaveSceneLoader& loader, const Envelope& select);

    size_t cameraCount() const { return cameras.size(); }
    // Moves to the beat: the camera the envelope selects there (its number), updated.
    int at(float beat);
    Vec3 eye() const;
    // The camera meets the town: a surface lies within 0.3 m of it, or it crossed one since the
    // beat asked before, when that was the same camera.
    bool meetsTown(const tools::TownHeights& town) const;
    // The point lies in front of the camera and within margin of the picture's middle on both
    // axes (normalised device coordinates, 1 at the picture's edge).
    bool frames(Vec3 point, float margin) const;

private:
    const Envelope& select;
    Ref<Group> anchor = new Group();
    std::vector<Ref<Camera>> cameras;
    Camera* current = nullptr;
    bool sameCamera = false;
    Vec3 previous;
};

// What a part with the robot creature reads, read once for a suite: the scene file, the
// cache's preamble, its three raw floats and four envelopes (voxel size, voxel switch, then the
// part's own two), the creature's mesh, and the town it stands in.
struct CreatureContent {
    LightwaveSceneLoader loader{sceneTimeScale};
    CachePreamble preamble;
    bool cacheRead = false;
    size_t cacheLeft = 0; // bytes after the last envelope
    float raw[3] = {0, 0, 0};
    Ref<Envelope> blocks[4];
    Ref<SoftwareMesh> creature;
    std::unique_ptr<tools::TownHeights> town = builtTownHeights();

    explicit CreatureContent(const std::string& scene);
};
// The cache read to its end: the preamble, camera k chosen from cuts[k - 1]
// (cutsLandOnTheirBeats), the three raw floats all 1, the four envelopes and nothing after.
::testing::AssertionResult cacheReadWhole(const CreatureContent& content, float firstBeat,
                                          const std::vector<float>& cuts);
// The content of the scene of that name, read on the first call and kept for the run.
const CreatureContent& creatureContent(const std::string& scene);

// A node moving as the file's unparented item of that name and kind moves, as the parts find it
// by name; null, with a failure added, when the file has none such.
Ref<Group> topLevelNode(const LightwaveSceneLoader& loader, const std::string& name,
                        SceneItemKind kind);

// A creature's items as the parts build them: a node for each item of the subtree under root,
// linked like the items, with the items' keyed animation; kept in walk order (depth first,
// children in file order), so updating them in turn updates every parent before its children.
struct Rig {
    std::vector<const SceneItem*> items;
    std::vector<Ref<Node>> nodes;

    Rig(const LightwaveSceneLoader& loader, const SceneItem& root);
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void update(float beat);
    Node* find(const std::string& name) const; // the first of that name, null when none
    size_t indexOf(const Node* node) const;
};

// The whole creature under the rig's root as the parts walk it: the root its body (layer 1 of
// "zidova.lwo", unparented), each of the mesh's layers hung exactly once, the nulls
// "Emitter1".."Emitter7" in walk order, and both soles.
::testing::AssertionResult holdsTheWholeCreature(const Rig& rig, size_t meshLayers);

// A creature's feet watched frame by frame: while a foot stands planted (within one of its
// windows) it stays within 3 cm of where it landed, the lowest point of its part's mesh on the
// ground within 5 cm. Failures are added as they are found (the first five of each kind).
class PlantedFeet {
public:
    // The soles' nulls (zidovamotion::feet) in the rig, and the creature's mesh the foot parts
    // draw; what cannot be found fails the test.
    PlantedFeet(const Rig& rig, const SoftwareMesh& creature,
                const std::vector<tools::zidovamotion::Window> windows[2]);
    // After the rig's update to the beat.
    void check(float beat, const tools::TownHeights& town);

    int slides = 0, floating = 0;

private:
    struct Foot {
        Node* sole = nullptr;
        Node* part = nullptr; // the foot's layer: the sole null hangs on it
        std::vector<Vec3> corners;
        std::vector<tools::zidovamotion::Window> windows;
        Vec3 planted;
        bool standing = false;
    } feet[2];
};
