// Material: apply and restore around a subtree, the override pass, and the builder.
#include "scene/Material.h"

#include <cstring>

namespace {
// Returns a record with every byte zero. The Material constructor uses it so that the three
// render-state records start zero-filled until a setter replaces them.
template <class T>
T zeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
    return record;
}
} // namespace

Material::Material()
    : blendState(zeroed<BlendState>()), depthStencilState(zeroed<DepthStencilState>()),
      rasterizerState(zeroed<RasterizerState>())
{
}

void Material::setProgram(Program* newProgram)
{
    program = newProgram;
    // The flag follows whether the handle is non-null; apply and restore test the flags, not the
    // handles.
    flags = newProgram ? (flags | MaterialProgram) : (flags & ~MaterialProgram);
}

void Material::setSamplerSet(SamplerSet* set)
{
    samplerSet = set;
    flags = set ? (flags | MaterialSamplerSet) : (flags & ~MaterialSamplerSet);
}

void Material::setUniforms(Uniforms* newUniforms)
{
    uniforms = newUniforms;
    flags = newUniforms ? (flags | MaterialUniforms) : (flags & ~MaterialUniforms);
}

void Material::setBlendState(const BlendState& state)
{
    blendState = state;
    // Flagged on every call, so any record given here is pushed on each apply, even an all-zero
    // one.
    flags |= MaterialBlendState;
}

void Material::setDepthStencilState(const DepthStencilState& state)
{
    depthStencilState = state;
    flags |= MaterialDepthStencilState;
}

void Material::setRasterizerState(const RasterizerState& state)
{
    rasterizerState = state;
    flags |= MaterialRasterizerState;
}

bool Material::skipped(const StateSet* stateSet) const
{
    // In an override pass a material without an override program pushes nothing; its subtree
    // is still walked, so nested materials with one still draw.
    return stateSet->overridePass && !overrideProgram;
}

void Material::apply(StateSet* stateSet)
{
    if (skipped(stateSet))
        return;
    Device* device = stateSet->device.get();
    bool pushSamplers = (flags & MaterialSamplerSet) != 0;

    // The pushes go program, samplers, uniforms, blend, depth-stencil, rasterizer; restore pops in
    // the reverse order.
    if (flags & MaterialProgram) {
        if (programPointSize)
            device->programPointSize(true);
        if (stateSet->overridePass) {
            savedProgramBinding = device->programBindingEnabled;
            // Binding is opened just long enough to push the override program, then closed so
            // nested materials cannot replace it. restore brings back the saved value.
            device->programBindingEnabled = true;
            stateSet->pushProgram(overrideProgram.get());
            // Locked until restore: nothing inside may replace the override program.
            device->programBindingEnabled = false;
            savedSamplerBinding = device->samplerBindingEnabled;
            // Samplers may bind during the override pass only when the override program is the
            // material's own program and a sampler set is flagged.
            if (overrideProgram == program && (flags & MaterialSamplerSet))
                device->samplerBindingEnabled = true;
        } else {
            stateSet->pushProgram(program.get());
        }
    }
    if (pushSamplers)
        stateSet->pushSamplerSet(samplerSet.get());
    // Nothing undoes this on restore; the next uniforms applied overwrite it.
    if (flags & MaterialUniforms)
        uniforms->apply();
    if (flags & MaterialBlendState)
        stateSet->pushBlendState(blendState);
    if (flags & MaterialDepthStencilState)
        stateSet->pushDepthStencilState(depthStencilState);
    if (flags & MaterialRasterizerState)
        stateSet->pushRasterizerState(rasterizerState);
}

void Material::restore(StateSet* stateSet)
{
    if (skipped(stateSet))
        return;
    Device* device = stateSet->device.get();

    if (flags & MaterialRasterizerState)
        stateSet->popRasterizerState();
    if (flags & MaterialDepthStencilState)
        stateSet->popDepthStencilState();
    if (flags & MaterialBlendState)
        stateSet->popBlendState();
    // An emptied sampler-set stack leaves the last set bound.
    if (flags & MaterialSamplerSet)
        stateSet->popSamplerSet();
    // Without the program flag, nothing program-related was pushed in apply, so there is nothing
    // further to undo.
    if (!(flags & MaterialProgram))
        return;
    if (programPointSize)
        device->programPointSize(false);
    if (stateSet->overridePass) {
        device->programBindingEnabled = savedProgramBinding;
        if (overrideProgram == program && (flags & MaterialSamplerSet))
            device->samplerBindingEnabled = savedSamplerBinding;
    }
    // Popped last to match the program being pushed first in apply.
    stateSet->popProgram();
}

void MaterialBuilder::begin(bool samplers, bool uniforms)
{
    buildSamplers = samplers;
    buildUniforms = uniforms;
    // Each build starts from a new material. The builder's program survives from earlier builds
    // and is reapplied here.
    material = new Material();
    if (program) {
        material->setProgram(program.get());
        prepareForProgram();
    }
}

void MaterialBuilder::prepareForProgram()
{
    if (buildSamplers)
        samplerSet = new SamplerSet();
    if (buildUniforms) {
        uniformsBuilder.setProgram(program.get());
        uniformsBuilder.newUniforms();
    }
}

void MaterialBuilder::setProgram(Program* newProgram)
{
    program = newProgram;
    if (!material)
        material = new Material();
    material->setProgram(newProgram);
    // Clears point-size mode on every program change.
    material->programPointSize = false;
    prepareForProgram();
}

bool MaterialBuilder::addTexture(const std::string& samplerName, Texture* texture)
{
    // Returns false when no sampler set exists yet, that is, with samplers not requested or no
    // program set.
    return samplerSet && samplerSet->addTexture(program.get(), samplerName, texture);
}

bool MaterialBuilder::addTexture(const std::string& samplerName, const std::string& textureName)
{
    return samplerSet && samplerSet->addTexture(program.get(), samplerName, textureName);
}

bool MaterialBuilder::addFloat(const std::string& name, int32_t count, const float* values)
{
    // Forwarded even when uniforms were not requested; finish then ignores what was built.
    return uniformsBuilder.addFloat(name, count, values);
}

bool MaterialBuilder::addVector2(const std::string& name, const float* values)
{
    return uniformsBuilder.addVector2(name, values);
}

bool MaterialBuilder::addVector3(const std::string& name, const float* values)
{
    return uniformsBuilder.addVector3(name, values);
}

void MaterialBuilder::setBlendState(const BlendState& state)
{
    // Needs a material, so call begin or setProgram first; after finish the builder holds none
    // until the next begin.
    material->setBlendState(state);
}

void MaterialBuilder::setDepthStencilState(const DepthStencilState& state)
{
    material->setDepthStencilState(state);
}

void MaterialBuilder::setRasterizerState(const RasterizerState& state)
{
    material->setRasterizerState(state);
}

Ref<Material> MaterialBuilder::finish()
{
    // Attaches only what was both requested and built.
    if (buildSamplers && samplerSet)
        material->setSamplerSet(samplerSet.get());
    if (buildUniforms && uniformsBuilder.uniforms)
        material->setUniforms(uniformsBuilder.uniforms.get());
    Ref<Material> built = material;
    // Releases the builder's hold, so the next begin or setProgram starts a new material rather
    // than editing the returned one.
    material = nullptr;
    return built;
}
