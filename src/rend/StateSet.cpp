// StateSet: render-state stacks over one device.
#include "rend/StateSet.h"

// Only depth testing and its compare function differ from the default-constructed states; the
// default blend and rasterizer states are used as constructed.
StateSet::StateSet(Device* device) : device(device)
{
    defaultDepthStencilState.depthTest = true;
    defaultDepthStencilState.depthFunction = CompareLessEqual; // later passes redraw equal depths
}

void StateSet::reset()
{
    // The sampler-set and program stacks get no default entry, so a pop that empties them leaves
    // the device's last sampler set or program applied.
    blendStack.clear();
    depthStencilStack.clear();
    rasterizerStack.clear();
    samplerSetStack.clear();
    programStack.clear();
    // Each default sits at the bottom of its stack. For example, after reset, pushing a blend
    // state A and popping it re-applies defaultBlendState.
    blendStack.push_back(defaultBlendState);
    depthStencilStack.push_back(defaultDepthStencilState);
    rasterizerStack.push_back(defaultRasterizerState);
    device->setBlendState(defaultBlendState);
    device->setDepthStencilState(defaultDepthStencilState);
    device->setRasterizerState(defaultRasterizerState);
}

void StateSet::pushBlendState(const BlendState& state)
{
    blendStack.push_back(state);
    device->setBlendState(state);
}

void StateSet::pushDepthStencilState(const DepthStencilState& state)
{
    depthStencilStack.push_back(state);
    device->setDepthStencilState(state);
}

void StateSet::pushRasterizerState(const RasterizerState& state)
{
    rasterizerStack.push_back(state);
    device->setRasterizerState(state);
}

void StateSet::pushSamplerSet(SamplerSet* set)
{
    // The stack holds the set as a Ref for as long as it stays pushed.
    samplerSetStack.emplace_back(set);
    device->setSamplerSet(set);
}

void StateSet::pushProgram(Program* program)
{
    // Even while binding is disabled, a later popProgram still passes the new top to
    // device->setProgram.
    if (device->programBindingEnabled) {
        programStack.emplace_back(program);
        device->setProgram(program);
    } else {
        programStack.push_back(placeholderProgram);
    }
}

namespace {
// Drops the top of a stack and re-applies the one below it, if any.
template <class T, class Apply>
void popAndReapply(std::vector<T>& stack, Apply apply)
{
    // A pop with no matching push does nothing. Popping the last entry removes it but applies
    // nothing, so the device keeps the state it had.
    if (stack.empty())
        return;
    stack.pop_back();
    if (!stack.empty())
        apply(stack.back());
}
} // namespace

void StateSet::popBlendState()
{
    popAndReapply(blendStack, [this](const BlendState& s) { device->setBlendState(s); });
}

void StateSet::popDepthStencilState()
{
    popAndReapply(depthStencilStack,
                  [this](const DepthStencilState& s) { device->setDepthStencilState(s); });
}

void StateSet::popRasterizerState()
{
    popAndReapply(rasterizerStack,
                  [this](const RasterizerState& s) { device->setRasterizerState(s); });
}

void StateSet::popSamplerSet()
{
    popAndReapply(samplerSetStack, [this](const Ref<SamplerSet>& s) { device->setSamplerSet(s.get()); });
}

void StateSet::popProgram()
{
    // The new top is applied whatever device->programBindingEnabled says.
    popAndReapply(programStack, [this](const Ref<Program>& p) { device->setProgram(p.get()); });
}
