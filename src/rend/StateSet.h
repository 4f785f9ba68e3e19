// Stacks of render states over one device, so that state nodes of the scene graph push their
// states on entering a subtree and restore the previous ones on leaving it. Every push applies;
// every pop re-applies the new top. The stacks keep their storage when emptied, so once a
// frame has reached its deepest nesting, later frames allocate nothing.
#pragma once

#include "core/Object.h"
#include "rend/Device.h"

#include <vector>

class StateSet : public Object {
public:
    explicit StateSet(Device* device);

    // Empties every stack and pushes and applies the default blend, depth-stencil and
    // rasterizer states.
    void reset();

    void pushBlendState(const BlendState& state);
    void pushDepthStencilState(const DepthStencilState& state);
    void pushRasterizerState(const RasterizerState& state);
    void pushSamplerSet(SamplerSet* set);
    // While the device's program binding is locked, the placeholder goes on the stack instead
    // and nothing is applied, so pushes and pops stay paired.
    void pushProgram(Program* program);

    void popBlendState();
    void popDepthStencilState();
    void popRasterizerState();
    void popSamplerSet();
    void popProgram();

    Ref<Device> device;
    std::vector<BlendState> blendStack;
    std::vector<DepthStencilState> depthStencilStack;
    std::vector<RasterizerState> rasterizerStack;
    std::vector<Ref<SamplerSet>> samplerSetStack;
    std::vector<Ref<Program>> programStack;
    Ref<Program> placeholderProgram;
    bool overridePass = false;
    BlendState defaultBlendState;
    DepthStencilState defaultDepthStencilState;
    RasterizerState defaultRasterizerState;
};
