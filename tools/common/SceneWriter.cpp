// SceneWriter: items become LWSC 5 blocks in the order they were added, each block in the order
// the reader expects its lines (creating line, name, motion channels, parent, then light
// settings). Numbers are printed in the shortest form that reads back to the same float.
#include "SceneWriter.h"

#include "core/Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tools {

namespace {

// Every keyword of the scene reader's table, without the trailing blanks some of them carry: a
// name holding one of these would be misread. (Names never stand inside envelope blocks, so the
// block markers need no check.)
const char* const readerKeywords[] = {
    "AddNullObject",     "AddBone",        "BoneName",          "BoneRestPosition",
    "BoneRestDirection", "BoneRestLength", "ScaleBoneStrength", "BoneStrength",
    "BoneWeightMapName", "AddLight",       "LightName",         "ShadowType",
    "LightColor",        "LightIntensity", "LightType",         "LightFalloffType",
    "LightRange",        "LightConeAngle", "LightEdgeAngle",    "LightProjImage",
    "AddCamera",         "ObjectDissolve", "LoadObjectLayer",   "NumChannels",
    "Channel",           "TargetItem",     "ParentItem",        "PivotPosition",
};

// Tries 6 significant digits first and falls back to 9, which always read back to the same float.
// Example: 1.0000001f prints as "1", reads back as 1, and so is printed again as "1.00000012".
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(value));
    if (std::strtof(text, nullptr) != value)
        std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// Eight upper-case digits, zero-padded: the first light's id, 0x20000000, prints as "20000000".
std::string hex(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", id);
    return text;
}

// Works on a copy of the keys, so the item is not changed. An empty channel is written as a single
// key at time 0 holding the rest value.
bool writeEnvelope(std::string& out, const SceneChannel& channel, float rest, std::string& error)
{
    std::vector<SceneKey> keys = channel.keys;
    if (keys.empty()) {
        keys.emplace_back();
        keys.back().value = rest;
    }
    // The stable sort keeps keys that share a time in the order they were given.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const SceneKey& a, const SceneKey& b) { return a.seconds < b.seconds; });
    out += "{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (const SceneKey& key : keys) {
        // Shapes outside 0 to 4 stop the write with a reason. Text already appended is thrown away
        // by text(), because the error is set.
        if (key.shape < 0 || key.shape > 4) {
            error = "key shape " + std::to_string(key.shape) + " cannot be written";
            return false;
        }
        out += "  Key " + number(key.value) + " " + number(key.seconds) + " "
            + std::to_string(key.shape);
        // Tension, continuity, bias, in and out tangents, then a trailing 0, making six parameters
        // after the shape.
        for (float p : {key.tension, key.continuity, key.bias, key.inTangent, key.outTangent, 0.0f})
            out += " " + number(p);
        out += "\n";
    }
    out += "  Behaviors " + std::to_string(channel.pre) + " " + std::to_string(channel.post)
        + "\n}\n";
    return true;
}

} // namespace

// Characters are checked first, then keywords as substrings: "MyLightTypeA" is refused even though
// the keyword sits mid-word. Matching is case-sensitive.
bool sceneNameIsSafe(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' || c == '/';
        if (!plain)
            return false;
    }
    for (const char* keyword : readerKeywords)
        if (name.find(keyword) != std::string::npos)
            return false;
    return true;
}

uint32_t SceneWriter::add(SceneItemType type, const std::string& name, const std::string& path,
                          int32_t layer)
{
    SceneItemRecord record;
    record.type = type;
    // The type goes in the top four bits and a per-type serial below it: the second light added
    // gets 0x20000001.
    record.id = uint32_t(type) << 28 | serials[type]++;
    record.name = name;
    record.path = path;
    record.layer = layer;
    items.push_back(record);
    return record.id;
}

uint32_t SceneWriter::addObjectLayer(const std::string& path, int32_t layer)
{
    // Object layers have no name; text() checks their path in its place.
    return add(SceneObject, "", path, layer);
}
uint32_t SceneWriter::addNull(const std::string& name) { return add(SceneObject, name, "", 0); }
uint32_t SceneWriter::addLight(const std::string& name) { return add(SceneLight, name, "", 0); }
uint32_t SceneWriter::addCamera(const std::string& name) { return add(SceneCamera, name, "", 0); }

// A linear search; the pointer stays valid only until the next add, since push_back may reallocate
// items.
SceneItemRecord* SceneWriter::item(uint32_t id)
{
    for (SceneItemRecord& record : items)
        if (record.id == id)
            return &record;
    return nullptr;
}

std::string SceneWriter::text(std::string* error) const
{
    std::string why;
    std::string out = "LWSC\n5\n\n";
    out += "FirstFrame " + std::to_string(firstFrame) + "\nLastFrame " + std::to_string(lastFrame)
        + "\nFrameStep 1\nFramesPerSecond " + std::to_string(framesPerSecond) + "\n";
    for (const SceneItemRecord& item : items) {
        // An object with a path is a layer; an object without one is a null.
        const bool layer = item.type == SceneObject && !item.path.empty();
        if (!sceneNameIsSafe(layer ? item.path : item.name)) {
            why = "name \"" + (layer ? item.path : item.name) + "\" would not read back";
            break;
        }
        // The parent must be another item in the scene, so an item naming itself is refused as
        // well.
        if (item.parent != 0
            && std::none_of(items.begin(), items.end(), [&](const SceneItemRecord& other) {
                   return other.id == item.parent && &other != &item;
               })) {
            why = "item " + hex(item.id) + " names a parent that is not in the scene";
            break;
        }
        out += "\n";
        switch (item.type) {
        case SceneObject:
            if (layer)
                out += "LoadObjectLayer " + std::to_string(item.layer) + " " + hex(item.id) + " "
                    + item.path + "\n";
            else
                out += "AddNullObject " + hex(item.id) + " " + item.name + "\n";
            out += "ObjectMotion\n";
            break;
        case SceneLight:
            out += "AddLight " + hex(item.id) + "\nLightName " + item.name + "\nLightMotion\n";
            break;
        case SceneCamera:
            out += "AddCamera " + hex(item.id) + "\nCameraName " + item.name + "\nCameraMotion\n";
            break;
        }
        // Cameras write only position and rotation. Channels 6 to 8 are scale, which rests at 1
        // rather than 0.
        const int channels = item.type == SceneCamera ? 6 : 9;
        out += "NumChannels " + std::to_string(channels) + "\n";
        // The loop stops at the first failing envelope; the reason is read from why rather than
        // from the return value.
        for (int c = 0; c < channels && why.empty(); ++c) {
            out += "Channel " + std::to_string(c) + "\n";
            writeEnvelope(out, item.channels[c], c >= 6 ? 1.0f : 0.0f, why);
        }
        if (!why.empty())
            break;
        if (item.parent != 0)
            out += "ParentItem " + hex(item.parent) + "\n";
        if (item.type == SceneObject && !item.dissolve.keys.empty()) {
            out += "ObjectDissolve (envelope)\n";
            if (!writeEnvelope(out, item.dissolve, 0, why))
                break;
        }
        if (item.type == SceneLight) {
            out += "LightColor " + number(item.color[0]) + " " + number(item.color[1]) + " "
                + number(item.color[2]) + "\n";
            if (item.intensityEnvelope.keys.empty()) {
                out += "LightIntensity " + number(item.intensity) + "\n";
            } else {
                out += "LightIntensity (envelope)\n";
                if (!writeEnvelope(out, item.intensityEnvelope, 0, why))
                    break;
            }
            out += "LightType " + std::to_string(item.lightType) + "\nLightFalloffType "
                + std::to_string(item.falloff) + "\nLightRange " + number(item.range)
                + "\nLightConeAngle " + number(item.coneDegrees) + "\nLightEdgeAngle "
                + number(item.edgeDegrees) + "\nShadowType " + std::to_string(item.shadowType)
                + "\n";
        }
    }
    // On any failure the partial text is discarded and an empty string is answered; error is left
    // untouched when there is no failure.
    if (!why.empty()) {
        if (error)
            *error = why;
        return std::string();
    }
    return out;
}

bool SceneWriter::save(const std::string& path, std::string* error) const
{
    const std::string scene = text(error);
    if (scene.empty())
        return false;
    OutputStream out;
    out.write(scene.data(), scene.size());
    // Only a ".lwz" suffix turns on compression, unlike the mesh writer's match anywhere in the
    // path.
    const bool compressed = path.size() >= 4 && path.compare(path.size() - 4, 4, ".lwz") == 0;
    return out.save(path, compressed);
}

} // namespace tools
