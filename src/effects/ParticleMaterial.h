// The forward material particle systems draw with: a program reading the scene time, the
// position-from-depth coefficients and the target's texel size live (the pointers must outlive
// the material), the "pointlight" sprite as "particle" and the scene depth ("backbuffer_depth")
// as "depth", over the system's points. Drawn in a scene's overlay, after the lights.
#pragma once

#include "effects/ParticleSystem.h"
#include "scene/Material.h"

#include <utility>
#include <vector>

// A texture a particle program reads besides the sprite and the depth: (sampler, texture).
using ParticleTexture = std::pair<const char*, const char*>;

// The material with, for each system, a vertex array of its buffer and one ArrayModel of its
// points under it, drawn in list order; extra textures bound after the sprite and the depth.
// Null when the program, or any system's buffer, is missing. allBound, when given, says
// whether the program took every uniform and sampler.
Ref<Material> buildParticleMaterial(Program* program, const std::vector<ParticleSystem*>& systems,
                                    const float* time, const float* projCoeffs,
                                    const float* viewport, bool* allBound = nullptr,
                                    const std::vector<ParticleTexture>& extraTextures = {});
inline Ref<Material> buildParticleMaterial(Program* program, ParticleSystem& system,
                                           const float* time, const float* projCoeffs,
                                           const float* viewport, bool* allBound = nullptr,
                                           const std::vector<ParticleTexture>& extraTextures = {})
{
    return buildParticleMaterial(program, std::vector<ParticleSystem*>{&system}, time, projCoeffs,
                                 viewport, allBound, extraTextures);
}
