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
    // The heading is measured about +Y from +Z towards +X, so a target straight along +X gives π/2
    // and one straight along -Z gives ±π.
    float h = std::atan2(d.x, d.z);
    // Unwrapping example: with the previous heading at 3.0 and a raw heading of -3.0, the
    // difference is -6.0, so 2π is added, giving about 3.28, a 0.28 turn instead of 6.0.
    while (h - heading > pi)
        h -= 2 * pi;
    while (h - heading < -pi)
        h += 2 * pi;
    heading = h;
    // Negative for a target above the eye, because LightWave pitch is positive looking down.
    const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    item.at(beat).position(from.x, from.y, from.z).rotation(h, pitch, 0);
    return *this;
}

Move shot(Choreography& scene) { return Move(scene.camera("Camera")); }

Ref<Envelope> cameraCuts(const std::vector<float>& cuts)
{
    // The key at beat 0 selects camera 0, and cut k selects camera k + 1. With cuts {224, 228},
    // camera 1 runs from 224 and camera 2 from 228. Stepped keys jump between indices instead of
    // blending.
    std::vector<TuningKey> keys = {{0, 0, Envelope::ShapeStepped}};
    for (size_t k = 0; k < cuts.size(); ++k)
        keys.push_back({cuts[k], float(k + 1), Envelope::ShapeStepped});
    return tuningEnvelope(keys);
}

Ref<BlitEngine> postLook(const PostLook& look)
{
    Ref<BlitEngine> blit = tuningBlitEngine();
    blit->flags[BlitEngine::FlagGlow] = 1;
    blit->flags[BlitEngine::FlagDepthOfField] = 1;
    blit->passCounts[0] = look.blurPasses;
    blit->passCounts[1] = look.glowPasses;
    blit->gammaParams[0] = 1.0f;
    blit->gammaParams[1] = 2.2f;
    blit->noiseParams[2] = look.grain;
    blit->dofParams[0] = look.focus;
    blit->dofParams[1] = look.sharpHalfDepth;
    blit->dofParams[2] = look.fullBlur;
    blit->distortParams[1] = look.distortTiling;
    GlowEngine& glow = storedEffect<GlowEngine>(*blit, BlitEngine::SlotGlow);
    // The same threshold goes on all three colour channels, and the gain goes in the fourth.
    glow.color[0] = glow.color[1] = glow.color[2] = look.glowThreshold;
    glow.color[3] = look.glowGain;
    return blit;
}

CacheWriter partCache(const PostLook& look, const std::vector<float>& cuts,
                      Ref<Envelope> exposure)
{
    CachePreamble preamble;
    preamble.blitEngine = postLook(look);
    preamble.cameraSelect = cameraCuts(cuts);
    preamble.detailParams[0] = 8.0f;
    preamble.detailParams[1] = 0.5f;
    preamble.exposure = exposure;
    CacheWriter cache;
    // The preamble is written first so the part's own blocks follow it.
    cache.preamble(preamble);
    return cache;
}

const SceneAsset* findSceneAsset(const std::string& name)
{
    // A linear scan of the table, returning the first row whose name matches.
    for (const SceneAsset& asset : sceneAssets())
        if (name == asset.name)
            return &asset;
    return nullptr;
}

} // namespace tools
