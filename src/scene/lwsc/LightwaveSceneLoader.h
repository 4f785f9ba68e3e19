// Reads a LightWave scene file (LWSC version 5 text, plain or gzip-compressed) into item records
// -- cameras, lights, nulls, object layers, bones and their animation channels -- and builds
// scene-graph nodes from them on request. The loader owns the items; the envelopes it read live
// on in the controllers that hold them. After a successful open the item links form a forest:
// every parent chain ends, whatever parent ids the file names.
#pragma once

#include "core/Object.h"
#include "scene/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Camera;
class Node;
class Texture;
struct DrawRange;

enum SceneItemKind : int32_t {
    ItemCamera = 0,
    ItemLight = 1,
    ItemObjectLayer = 2,
    ItemNullObject = 3,
    ItemBone = 4,
    ItemNone = 5, // no item-creating keyword set it (never seen after open)
};

// The time scale of every part's scene file ("data/scenes/<name>.lwz"): the file's key times are
// seconds, and read at this scale they come out in beats (seconds · 100 / 60). The parts read
// their files with it; the content tools write theirs for it.
constexpr float sceneTimeScale = 100.0f;
// The cameras of every part's scene file: vertical field of view in degrees, near and far plane.
constexpr float sceneCameraFieldOfView = 34.0f, sceneCameraNear = 0.1f, sceneCameraFar = 512.0f;
// A part's files in a content set: "<data>/scenes/<name>.lwz" and "<data>/<name>.dat".
std::string sceneFilePath(const std::string& dataDirectory, const std::string& name);
std::string cacheFilePath(const std::string& dataDirectory, const std::string& name);

// Channels 0..2 position x, y, z; 3..5 heading, pitch, bank (radians); 6..8 scale x, y, z.
enum : int32_t { ChannelSlots = 9 };

struct SceneItem {
    std::string name;
    std::string source; // the text that named the item
    int32_t parentId = -1;
    int32_t layer = -1; // object layer number, from 1
    Ref<Envelope> dissolve;
    int32_t channelCount = 0;
    Ref<Envelope> channels[ChannelSlots];
    // Per group (position, rotation, scale): one of its channels has two or more keys.
    uint8_t animated[3] = {0, 0, 0};
    float pivot[3] = {0, 0, 0};
    float lightColor[3] = {0, 0, 0};
    float lightIntensity = 0;
    Ref<Envelope> intensityEnvelope;
    float lightRange = 0;
    float coneAngle = 0; // radians
    float edgeAngle = 0; // radians
    int32_t lightType = 0;
    int32_t falloffType = 0;
    std::string projectionImage; // base name, no folder, no extension
    int32_t shadowType = 0;
    float boneRestPosition[3] = {0, 0, 0};
    float boneRestDirection[3] = {0, 0, 0}; // radians
    float boneRestLength = 1;
    float boneStrength = 1;
    std::string boneWeightMap;
    float scaleBoneStrength = 1;
    int32_t targetId = -1;
    int32_t itemKind = ItemNone;
    // Filled after reading; point into the loader's item array, which no longer grows then.
    // An item whose parent id names no item, or whose link would close a cycle, stays unlinked.
    SceneItem* parentItem = nullptr;
    SceneItem* firstChildItem = nullptr;
    SceneItem* nextSiblingItem = nullptr;
};

class LightwaveSceneLoader : public Object {
public:
    // Key times in the file are seconds; they are stored as seconds · timeScale / 60, computed
    // in float as seconds · keyTimeFactor(timeScale).
    explicit LightwaveSceneLoader(float timeScale);
    static float keyTimeFactor(float timeScale);
    ~LightwaveSceneLoader() override;

    // Reads the file through zlib (plain or gzip). On false the item list is empty.
    bool open(const std::string& path);
    // The same reading over text in memory; sourceName only labels log lines.
    bool openFromText(const char* text, size_t size, const std::string& sourceName = "<memory>");

    // Index of the first item whose name equals name exactly, -1 when none.
    int32_t findItem(const std::string& name) const;

    // The node's transform from the item's channels at time 0 and, when animate is set, the
    // controllers of its animated channel groups. Missing channels count as their rest value.
    void applyItem(Node* node, const SceneItem& item, bool animate) const;
    // A camera with a camera controller for every camera item, appended to cameraList and to
    // the anchor's sibling chain. False when there are no items.
    bool createCameras(Node* anchor, std::vector<Ref<Camera>>& cameraList, float fieldOfView,
                       float nearPlane, float farPlane) const;
    // A light of the item's kind for every light item without a parent, at the end of the
    // anchor's sibling chain. False when there are no items.
    bool createLights(Node* anchor) const;
    // Nodes for items 19..35 under root: object layers draw the mesh part numbered by their
    // layer, other items become groups. False when there are no items, fewer than 36, or a layer
    // names no part (nothing is built then).
    bool createObjectRange(Node* root, const std::vector<DrawRange>& parts) const;

    const std::vector<SceneItem>& getItems() const { return items; }
    float getTimeScale() const { return timeScale; }

    Ref<Texture> defaultProjectionTexture;
    Ref<Texture> alternateProjectionTexture;

private:
    void link(const std::string& sourceName);

    std::vector<SceneItem> items;
    std::map<int32_t, int32_t> itemIndexById;
    float timeScale;
};
