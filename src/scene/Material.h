// A material: a state node that, around its subtree, selects a program, a sampler set, live
// uniform bindings and any of the three render-state records, pushing them on entry and popping
// them on exit. In an override pass (shadow maps) only materials with an override program draw,
// with that program, and nothing inside their subtree may change it.
#pragma once

#include "rend/Device.h"
#include "rend/SamplerSet.h"
#include "rend/StateSet.h"
#include "rend/UniformState.h"
#include "scene/Node.h"

enum MaterialFlags : uint32_t {
    MaterialProgram = 0x01,
    MaterialSamplerSet = 0x02,
    MaterialBlendState = 0x04,
    MaterialDepthStencilState = 0x08,
    MaterialRasterizerState = 0x10,
    MaterialUniforms = 0x20,
};

class Material : public State {
public:
    Material();
    void apply(StateSet* stateSet) override;
    void restore(StateSet* stateSet) override;

    // Each setter flags what it is given (and unflags a null handle).
    void setProgram(Program* newProgram);
    void setSamplerSet(SamplerSet* set);
    void setUniforms(Uniforms* newUniforms);
    void setBlendState(const BlendState& state);
    void setDepthStencilState(const DepthStencilState& state);
    void setRasterizerState(const RasterizerState& state);

    Ref<Program> program;
    Ref<Program> overrideProgram;
    bool programPointSize = false;
    bool savedProgramBinding = true;
    bool savedSamplerBinding = true;
    Ref<SamplerSet> samplerSet;
    Ref<Uniforms> uniforms;
    // Zero-filled until set, colour mask included: fill a record before flagging it.
    BlendState blendState;
    DepthStencilState depthStencilState;
    RasterizerState rasterizerState;
    uint32_t flags = 0;

private:
    bool skipped(const StateSet* stateSet) const;
};

// Assembles a material from a program, its textures (by sampler name) and uniform bindings.
class MaterialBuilder {
public:
    void begin(bool buildSamplers, bool buildUniforms);
    void setProgram(Program* program);
    // Logs "\t%s: missing texture sampler %s" when the program has no such sampler.
    bool addTexture(const std::string& samplerName, Texture* texture);
    bool addTexture(const std::string& samplerName, const std::string& textureName);
    bool addFloat(const std::string& name, int32_t count, const float* values);
    bool addVector2(const std::string& name, const float* values);
    bool addVector3(const std::string& name, const float* values);
    void setBlendState(const BlendState& state);
    void setDepthStencilState(const DepthStencilState& state);
    void setRasterizerState(const RasterizerState& state);
    Ref<Material> finish();

    bool buildSamplers = false;
    bool buildUniforms = false;
    Ref<SamplerSet> samplerSet;
    UniformsBuilder uniformsBuilder;
    Ref<Material> material;
    Ref<Program> program;

private:
    void prepareForProgram();
};
