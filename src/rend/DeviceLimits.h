// What the driver allows, asked once where content is sized against it: the largest texture,
// cube map and render buffer, and anisotropic filtering. Queries need a current context.
#pragma once

#include <cstdint>

struct DeviceLimits {
    int32_t textureSize = 0;
    int32_t cubeMapSize = 0;
    int32_t renderBufferSize = 0;
    // False when neither the EXT nor the ARB extension is there; maxAnisotropy is then 0.
    bool anisotropicFiltering = false;
    float maxAnisotropy = 0.0f;

    static DeviceLimits query();
};
