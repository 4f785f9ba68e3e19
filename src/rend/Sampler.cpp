// Sampler: GL sampler objects owned by the program whose texture unit they serve. A program
// keeps at most one per unit: the first sampler state named for a unit wins, later ones for the
// same unit (under another sampler name) change nothing.
#include "rend/Sampler.h"

#include "rend/DeviceError.h"
#include "rend/Device.h"
#include "rend/Program.h"
#include "rend/Texture.h"

// Sampler::create looks the sampler name up in the program to find its texture unit and skips
// units that already have a sampler. Otherwise it generates a GL sampler, writes every parameter
// through setSamplerState and hands the sampler to the program. destroy deletes the GL object and
// zeroes the name.
static const char* const sourceUnit = "src/rend/Sampler";

GLenum compareModeToGL(int32_t mode)
{
    // Every other mode, out-of-range values included, maps to GL_NONE, which turns depth
    // comparison off.
    return mode == CompareModeRefToTexture ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE;
}

Sampler::~Sampler() { destroy(); }

bool Sampler::create(Program* program, const std::string& name, const SamplerState& state)
{
    if (!program)
        return false;
    const SamplerInfo* info = program->findSampler(name);
    if (!info)
        return false;
    if (program->hasSamplerForUnit(info->unit))
        return true;
    Ref<Sampler> sampler(new Sampler);
    glGenSamplers(1, &sampler->name);
    CHECK_GL("Sampler::create");
    // This must follow glGenSamplers, because each parameter call targets the new name.
    sampler->setSamplerState(state);
    program->attachSampler(sampler.get(), info->unit);
    return true;
}

void Sampler::setSamplerState(const SamplerState& newState)
{
    // The state is stored before any GL call, so it holds the request even when a call logs an
    // error.
    state = newState;
    const struct { GLenum parameter; GLenum value; } parameters[] = {
        {GL_TEXTURE_MAG_FILTER, filterToGL(state.magFilter)},
        {GL_TEXTURE_MIN_FILTER, filterToGL(state.minFilter)},
        {GL_TEXTURE_WRAP_S, wrapToGL(state.wrapS)},
        {GL_TEXTURE_WRAP_T, wrapToGL(state.wrapT)},
        {GL_TEXTURE_WRAP_R, wrapToGL(state.wrapR)},
        {GL_TEXTURE_COMPARE_MODE, compareModeToGL(state.compareMode)},
        {GL_TEXTURE_COMPARE_FUNC, compareFunctionToGL(state.compareFunction)},
    };
    for (const auto& parameter : parameters) {
        glSamplerParameteri(name, parameter.parameter, static_cast<GLint>(parameter.value));
        CHECK_GL("Sampler::setSamplerState");
    }
    // The border color has four components, so it goes through the vector call. The LOD limits and
    // the bias are floats, hence a second table.
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, state.borderColor);
    CHECK_GL("Sampler::setSamplerState");
    const struct { GLenum parameter; float value; } lods[] = {
        {GL_TEXTURE_MIN_LOD, state.minLod},
        {GL_TEXTURE_MAX_LOD, state.maxLod},
        {GL_TEXTURE_LOD_BIAS, state.lodBias},
    };
    for (const auto& lod : lods) {
        glSamplerParameterf(name, lod.parameter, lod.value);
        CHECK_GL("Sampler::setSamplerState");
    }
}

void Sampler::destroy()
{
    // Zero means never created or already deleted, so repeat calls and the destructor do nothing
    // more.
    if (!name)
        return;
    glDeleteSamplers(1, &name);
    CHECK_GL("Sampler::destroy");
    name = 0;
}
