// A GL sampler object attached to one texture unit of a program; the program binds it whenever
// it is bound itself.
#pragma once

#include "core/Object.h"

#include <GL/glew.h>

#include <string>

class Program;

// Compare mode: 0 compare reference to texture, 1 none. Compare functions use the device's
// compare table.
GLenum compareModeToGL(int32_t mode);

struct SamplerState {
    int32_t magFilter = 1;
    int32_t minFilter = 1;
    int32_t wrapS = 1, wrapT = 1, wrapR = 1;
    int32_t compareMode = 1;
    int32_t compareFunction = 2;
    float minLod = -1000.0f;
    float maxLod = 1000.0f;
    float lodBias = 0.0f;
    float borderColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class Sampler : public Object {
public:
    ~Sampler() override;

    // False when the program has no sampler of that name. When the program already keeps a
    // sampler object for that unit nothing changes (and the answer is true).
    static bool create(Program* program, const std::string& name, const SamplerState& state);
    // Issues every parameter, without comparing.
    void setSamplerState(const SamplerState& state);
    void destroy();

    GLuint name = 0;
    SamplerState state;
};
