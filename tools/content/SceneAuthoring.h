// The scene-authoring layer every part's generator writes with: items moved by where they stand
// and what they look at, the cameras and the cuts between them, lights, and the part's cache.
// A generator answers a SceneContent (its scene file and its cache) and has a row in the scene
// table (sceneAssets) that halcyon-content writes every scene from; the town every part stands
// in, the same in each, comes from TownScene.h. A generator states only what is its own.
#pragma once

#include "CacheWriter.h"
#include "Choreography.h"
#include "core/Vec3.h"

#include <string>
#include <vector>

class Envelope;

namespace tools {

class TownHeights;

// A point light of the given colour, intensity and range.
LightSetup pointLight(const float colour[3], float intensity, float range);

// An item keyed by where it stands and what it looks at: heading and pitch towards the target
// (LightWave's: heading about +Y from +Z towards +X, pitch positive looking down), each heading
// unwrapped to lie within half a turn of the previous one, so a camera swinging past due south
// does not spin the long way round. Between keys the item's ease applies.
class Move {
public:
    explicit Move(const Choreography::Item& item) : item(item) {}
    Move& look(float beat, Vec3 from, Vec3 target);

    Choreography::Item item;

private:
    float heading = 0;
};

// The next camera ("Camera") to move. Cameras go into the file in the order they are made, the
// order the camera-select envelope counts them in: make them first, before other items, one
// per shot.
Move shot(Choreography& scene);
// The camera-select envelope for the cache: camera 0 from the start, camera k from cuts[k - 1],
// stepped, so each cut lands on its beat.
Ref<Envelope> cameraCuts(const std::vector<float>& cuts);

// What a scene generator answers: the part's scene file and its cache (the preamble, then the
// part's own blocks).
struct SceneContent {
    Choreography scene;
    CacheWriter cache;
};

// One row per part, named like the part (DemoScene's name).
struct SceneAsset {
    const char* name;
    SceneContent (*build)(const TownHeights& town);
};
const std::vector<SceneAsset>& sceneAssets();
// The table's row for a name, null when there is none.
const SceneAsset* findSceneAsset(const std::string& name);

} // namespace tools
