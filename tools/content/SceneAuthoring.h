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

// The post chain as the parts tune it in their caches: glow and depth of field on, gamma 2.2,
// film grain. A part states where its sharp band lies and how its highlights bloom.
struct PostLook {
    float focus, sharpHalfDepth; // metres from the camera: sharp within focus ± sharpHalfDepth
    float fullBlur;              // and fully blurred this far from the focus
    int32_t blurPasses, glowPasses;
    float glowThreshold, glowGain; // the glow keeps light above this luminance, times the gain
    float grain;
    float distortTiling = 0; // of the screen distortion's field, for a part that only keys its
                             // strength
};
Ref<BlitEngine> postLook(const PostLook& look);
// A part's cache opened with its preamble: the post chain, camera k from cuts[k - 1]
// (cameraCuts), the town's detail grain as every part has it (8 detail repeats a base repeat,
// half strength) and the exposure. The part's own blocks follow.
CacheWriter partCache(const PostLook& look, const std::vector<float>& cuts,
                      Ref<Envelope> exposure);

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
