// Screen-space ambient occlusion: one pass into "ssao_buffer" that darkens the lit image where
// nearby geometry hides the sky. The 16 kernel offsets come from a fixed generator seeded with 1,
// so every SSAO engine of a run (and of every run) samples the same pattern.
#include "post/MultiPassEngine.h"
#include "post/ParameterBlock.h"
#include "core/Rng.h"

#include "rend/Registries.h"

#include <cmath>
#include <cstring>

namespace {
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

SSAOEngine::SSAOEngine() : MultiPassEngine(nullptr)
{
    std::memcpy(projectionMatrixInverse, identity, sizeof(identity));
}

void SSAOEngine::computeSamples(int32_t width, int32_t height, float out[16 * 3])
{
    Rng rng(1);
    const float invRange = 1.0f / std::sqrt(512.0f);
    for (int k = 0; k < 16; ++k) {
        const float u = 16.0f * rng.next();
        const float v = 16.0f * rng.next();
        out[3 * k + 0] = width > 0 ? u / width : 0.0f;
        out[3 * k + 1] = height > 0 ? v / height : 0.0f;
        out[3 * k + 2] = 1.0f - std::sqrt(u * u + v * v) * invRange;
    }
}

bool SSAOEngine::initiate(Framebuffer* first, Framebuffer* second)
{
    // The program is looked up before the common steps, which bind the quad to it.
    if (!program)
        program = programRegistry().find("post/ssao");
    if (!MultiPassEngine::initiate(first, second))
        return false;
    computeSamples(secondTarget->width, secondTarget->height, samples);
    program->bind();
    program->setUniform3fv("gi_samples", samples, 16);
    program->unbind();
    return true;
}

void SSAOEngine::render(Device& device, const SamplerSets& samplerSets, int32_t)
{
    Framebuffer* target = secondTarget.get();
    const float texelX = target->width > 0 ? 1.0f / target->width : 0.0f;
    const float texelY = target->height > 0 ? 1.0f / target->height : 0.0f;
    device.setBlendState(BlendState());
    beginPass(device, target);
    device.setMatrix4(projectionMatrixInverse, ProjectionMatrixInverse);
    const float cameraRange[4] = {near, far, far - near, -far * near};
    program->setUniform2f("TexelSize", texelX, texelY);
    program->setUniform4fv("CameraRange", cameraRange);
    program->setUniform2f("InvViewport", texelX, texelY);
    program->setUniform2f("ScreenSize", float(target->width), float(target->height));
    program->setUniform1f("radius", radius);
    program->setUniform1f("attBias", attBias);
    program->setUniform1f("attScale", attScale);
    program->setUniform1f("attPower", attPower);
    program->setUniform1f("giScale", giScale);
    program->setUniform1f("depthScale", depthScale);
    program->setUniform1fv("projCoeffs", projCoeffs);
    drawPass(device, samplerSets, 0);
}

bool SSAOEngine::read(InputStream& stream)
{
    return readParameterBlock(stream, "SSAO",
                              {{&near, 1}, {&far, 1}, {&radius, 1}, {&attBias, 1}, {&attScale, 1},
                               {&attPower, 1}, {&giScale, 1}, {&depthScale, 1}});
}

bool SSAOEngine::write(OutputStream& stream)
{
    writeParameterBlock(stream, "SSAO",
                        {{&near, 1}, {&far, 1}, {&radius, 1}, {&attBias, 1}, {&attScale, 1},
                         {&attPower, 1}, {&giScale, 1}, {&depthScale, 1}});
    return true;
}
