// SceneWriter: the writing mirror of LightwaveSceneLoader. Holds items (object layers, nulls,
// lights, cameras) with their channel envelopes and writes LWSC version 5 text, gzip-compressed
// when the path ends in ".lwz". Key times are seconds (a beat b is b × 0.6 s for the engine's
// time scale of 100), rotations radians, cone and edge angles degrees.
// Trap: the reader matches keywords as substrings anywhere in a line, so an item name holding
// "LightType" or "AddBone" would be read as that keyword; names and paths are checked for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct SceneKey {
    float value = 0;
    float seconds = 0;
    int32_t shape = 0; // TCB; never 5: the reader maps 2-D Bezier parameters differently
    float tension = 0, continuity = 0, bias = 0;
    float inTangent = 0, outTangent = 0; // Hermite and 1-D Bezier
};

struct SceneChannel {
    std::vector<SceneKey> keys; // kept sorted by time by the writer
    int32_t pre = 1, post = 1;  // behaviours: constant
};

enum SceneItemType : uint32_t { SceneObject = 1, SceneLight = 2, SceneCamera = 3 };

struct SceneItemRecord {
    SceneItemType type = SceneObject;
    uint32_t id = 0;          // type << 28 | serial
    std::string name;         // nulls, lights, cameras
    std::string path;         // object layers: the file named by LoadObjectLayer
    int32_t layer = 0;        // object layers from 1; 0 for a null
    uint32_t parent = 0;      // an item id, 0 for none
    SceneChannel channels[9]; // position, heading/pitch/bank, scale; cameras use the first six
    SceneChannel dissolve;    // objects; written only when it has keys
    // Lights.
    float color[3] = {1, 1, 1};
    float intensity = 1;
    SceneChannel intensityEnvelope; // written instead of intensity when it has keys
    int32_t lightType = 1;          // 0 distant, 1 point, 2 spot, 3 linear
    int32_t falloff = 0;
    float range = 10;
    float coneDegrees = 30, edgeDegrees = 5;
    int32_t shadowType = 0;
};

class SceneWriter {
public:
    // The scene's frame range and rate (FirstFrame, LastFrame, FramesPerSecond lines).
    int32_t firstFrame = 0, lastFrame = 0, framesPerSecond = 30;

    // Adds an item and answers its id (type in the top hexadecimal digit, then a serial per type).
    // A channel left without keys is written with one key at its rest value (1 for scale, else
    // 0): an empty envelope would read back as 0 and scale the item away.
    uint32_t addObjectLayer(const std::string& path, int32_t layer = 1);
    uint32_t addNull(const std::string& name);
    uint32_t addLight(const std::string& name);
    uint32_t addCamera(const std::string& name);
    SceneItemRecord* item(uint32_t id);

    // The whole text; empty when a name, a path or a key cannot be written faithfully (the
    // reason goes to error).
    std::string text(std::string* error = nullptr) const;
    bool save(const std::string& path, std::string* error = nullptr) const;

    std::vector<SceneItemRecord> items;

private:
    uint32_t add(SceneItemType type, const std::string& name, const std::string& path,
                 int32_t layer);
    uint32_t serials[4] = {0, 0, 0, 0};
};

// A name the reader reads back as written: non-empty, one word of [A-Za-z0-9_.-/], holding none
// of the reader's keywords.
bool sceneNameIsSafe(const std::string& name);

} // namespace tools
