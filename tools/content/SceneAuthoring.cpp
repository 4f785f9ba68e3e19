// The scene-authoring layer (SceneAuthoring.h): moves, cuts, lights and where the files go.
#include "SceneAuthoring.h"

#include "scene/Envelope.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {
constexpr float pi = 3.14159265f;
}

LightSetup pointLight(const float colour[3], float intensity, float range)
{
    LightSetup s;
    s.type = 1;
    std::copy(colour, colour + 3, s.color);
    s.intensity = intensity;
    s.range = range;
    return s;
}

Move& Move::look(float beat, Vec3 from, Vec3 target)
{
    const Vec3 d = target - from;
    float h = std::atan2(d.x, d.z);
    while (h - heading > pi)
        h -= 2 * pi;
    while (h - heading < -pi)
        h += 2 * pi;
    heading = h;
    const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    item.at(beat).position(from.x, from.y, from.z).rotation(h, pitch, 0);
    return *this;
}

Move shot(Choreography& scene) { return Move(scene.camera("Camera")); }

Ref<Envelope> cameraCuts(const std::vector<float>& cuts)
{
    std::vector<TuningKey> keys = {{0, 0, Envelope::ShapeStepped}};
    for (size_t k = 0; k < cuts.size(); ++k)
        keys.push_back({cuts[k], float(k + 1), Envelope::ShapeStepped});
    return tuningEnvelope(keys);
}

const SceneAsset* findSceneAsset(const std::string& name)
{
    for (const SceneAsset& asset : sceneAssets())
        if (name == asset.name)
            return &asset;
    return nullptr;
}

} // namespace tools
