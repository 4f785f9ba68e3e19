// The post configurations the frame tests and the frame benchmark show, and the look a demo part
// gives its blit engine. Header only, so the benchmark needs no test library.
#pragma once

#include "post/BlitEngine.h"

#include <algorithm>
#include <iterator>

namespace postworld {

// A post configuration by its blit flags.
struct Configuration {
    const char* name;
    uint8_t flags[BlitEngine::FlagCount];
    bool moving() const { return flags[BlitEngine::FlagDepthOfField] && flags[BlitEngine::FlagMotionBlur]; }
    // Motion blur shows through the depth-of-field mix; with it, the whole frame takes it.
    void applyFocus(BlitEngine& engine, float focus, float sharp, float fullBlur) const
    {
        engine.dofParams[0] = moving() ? 0.0f : focus;
        engine.dofParams[1] = moving() ? 0.0f : sharp;
        engine.dofParams[2] = moving() ? 1e-3f : fullBlur;
    }
};

inline const Configuration configurations[6] = {
    {"none", {0, 0, 0, 0, 0, 0, 0}},         {"glow", {0, 1, 0, 0, 0, 0, 0}},
    {"lightstreaks", {0, 0, 1, 0, 0, 0, 0}}, {"radialblur", {0, 0, 0, 0, 0, 0, 1}},
    {"dof", {0, 0, 0, 0, 1, 0, 0}},          {"motionblur", {0, 0, 0, 0, 1, 1, 0}},
};

// What a demo part sets up (two depth-of-field blur iterations, gamma 2.2), plus film grain and
// the depth-of-field focus (distance, sharp half-depth, distance of full blur).
inline void partLook(BlitEngine& engine, float grain, float focus, float sharp, float fullBlur)
{
    engine.passCounts[0] = 2;
    engine.gammaParams[1] = 2.2f;
    engine.noiseParams[2] = grain;
    engine.dofParams[0] = focus, engine.dofParams[1] = sharp, engine.dofParams[2] = fullBlur;
}

// Chooses the configuration's flags (and with them the composite).
inline void configure(BlitEngine& engine, const Configuration& configuration)
{
    std::copy(std::begin(configuration.flags), std::end(configuration.flags), engine.flags);
    engine.updateProgramIndex();
}

} // namespace postworld
