// A GL sampler object attached to one texture unit of a program; the program binds it whenever
// it is bound itself.
#pragma once

#include "core/Object.h"
#include "rend/Device.h"
#include "rend/Texture.h"

#include <GL/glew.h>

#include <string>

class Program;

// Compare functions use the device's compare table, filters and wraps the texture's tables.
enum CompareMode : int32_t { CompareModeRefToTexture = 0, CompareModeNone };
GLenum compareModeToGL(int32_t mode);

struct SamplerState {
    int32_t magFilter = FilterLinear;
    int32_t minFilter = FilterLinear;
    int32_t wrapS = WrapRepeat, wrapT = WrapRepeat, wrapR = WrapRepeat;
    int32_t compareMode = CompareModeNone;
    int32_t compareFunction = CompareLessEqual;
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
