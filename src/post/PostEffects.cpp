// The five effects that take their program at construction: the separable blur, the glow and
// the radial blur (two passes per iteration, scratch then result), the additive light streaks
// and the one-pass motion blur. Trap: the colour parameter of glow, radial blur and streaks goes
// only into the very first draw of a frame; later passes refine an already weighted image.
#include "post/MultiPassEngine.h"
#include "post/ParameterBlock.h"

#include <cstring>

namespace {
const float passThrough[4] = {0, 0, 0, 1};

float texelWidth(const Framebuffer* target) { return target->width > 0 ? 1.0f / target->width : 0.0f; }
float texelHeight(const Framebuffer* target)
{
    return target->height > 0 ? 1.0f / target->height : 0.0f;
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

// Pass A reads the chain input the first time and the previous result afterwards (set 2), so
// count iterations blur count times as wide; pass B always reads the scratch target (set 1).
void BlurEngine::render(Device& device, const SamplerSets& samplerSets, int32_t count)
{
    device.setBlendState(BlendState());
    for (int32_t i = 1; i <= count; ++i) {
        beginPass(device, firstTarget.get());
        program->setUniform2f("TexelSize", texelWidth(firstTarget.get()), 0.0f);
        drawPass(device, samplerSets, i == 1 ? 0 : 2);
        beginPass(device, secondTarget.get());
        program->setUniform2f("TexelSize", 0.0f, texelHeight(secondTarget.get()));
        drawPass(device, samplerSets, 1);
    }
}

bool BlurEngine::read(InputStream& stream) { return readParameterBlock(stream, "BLUR", {}); }
bool BlurEngine::write(OutputStream& stream)
{
    writeParameterBlock(stream, "BLUR", {});
    return true;
}

void GlowEngine::render(Device& device, const SamplerSets& samplerSets, int32_t count)
{
    device.setBlendState(BlendState());
    for (int32_t i = 1; i <= count; ++i) {
        beginPass(device, firstTarget.get());
        program->setUniform2f("TexelSize", texelWidth(firstTarget.get()), 0.0f);
        program->setUniform4fv("color", i == 1 ? color : passThrough);
        drawPass(device, samplerSets, i == 1 ? 0 : 2);
        beginPass(device, secondTarget.get());
        program->setUniform2f("TexelSize", 0.0f, texelHeight(secondTarget.get()));
        program->setUniform4fv("color", passThrough);
        drawPass(device, samplerSets, 1);
    }
}

bool GlowEngine::read(InputStream& stream)
{
    return readParameterBlock(stream, "GLOW", {{color, 4}});
}
bool GlowEngine::write(OutputStream& stream)
{
    writeParameterBlock(stream, "GLOW", {{color, 4}});
    return true;
}

void RadialBlurEngine::render(Device& device, const SamplerSets& samplerSets, int32_t count)
{
    device.setBlendState(BlendState());
    bool firstDraw = true;
    for (int32_t i = 1; i <= count; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            Framebuffer* target = pass == 0 ? firstTarget.get() : secondTarget.get();
            beginPass(device, target);
            program->setUniform4fv("color", firstDraw ? color : passThrough);
            program->setUniform2f("TexelSize", texelWidth(target), texelHeight(target));
            program->setUniform2f("Origin", origin[0], origin[1]);
            program->setUniform2f("RadialBlurParams", radialParams[0], radialParams[1]);
            drawPass(device, samplerSets, pass == 1 ? 1 : (i == 1 ? 0 : 2));
            firstDraw = false;
        }
    }
}

bool RadialBlurEngine::read(InputStream& stream)
{
    return readParameterBlock(stream, "RADB", {{color, 4}, {origin, 2}, {radialParams, 2}});
}
bool RadialBlurEngine::write(OutputStream& stream)
{
    writeParameterBlock(stream, "RADB", {{color, 4}, {origin, 2}, {radialParams, 2}});
    return true;
}

// Each pass streaks along two directions: the first draw replaces the target, the second adds
// to it. Passes alternate scratch and result so the result always holds the last pass; an odd
// count gets one more pass for that reason. B (the pass number) lengthens the taps each pass.
void LightStreaksEngine::render(Device& device, const SamplerSets& samplerSets, int32_t count)
{
    const int32_t passes = count + (count % 2 != 0 ? 1 : 0);
    const BlendState opaque;
    const BlendState additive = additiveBlendState();
    // Cleared to black explicitly: the device's clear colour is whatever the scene left there,
    // and the additive draws must start from nothing.
    static const float black[4] = {0, 0, 0, 0};
    beginPass(device, secondTarget.get());
    device.setBlendState(additive);
    device.clearColorBuffer(0, black);

    float passNumber = 1.0f;
    for (int32_t j = 0; j < passes; ++j) {
        const bool odd = j % 2 != 0;
        Framebuffer* target = odd ? secondTarget.get() : firstTarget.get();
        const size_t samplerSet = odd ? 1 : (j == 0 ? 0 : 2);
        beginPass(device, target);
        program->setUniform2f("TexelSize", texelWidth(target), texelHeight(target));

        device.setBlendState(opaque);
        program->setUniform2f("Direction", directions[0][0], directions[0][1]);
        program->setUniform4fv("Weights", weights[0]);
        program->setUniform1f("B", passNumber);
        program->setUniform4fv("color", j == 0 ? color : passThrough);
        drawPass(device, samplerSets, samplerSet);

        // Both draws of the first pass read the raw chain input, so both get the threshold;
        // passing the second one through would streak the whole unthresholded image.
        device.setBlendState(additive);
        program->setUniform2f("Direction", directions[1][0], directions[1][1]);
        program->setUniform4fv("Weights", weights[1]);
        program->setUniform1f("B", passNumber);
        program->setUniform4fv("color", j == 0 ? color : passThrough);
        drawPass(device, samplerSets, samplerSet);
        passNumber += 1.0f;
    }
    device.setBlendState(opaque);
}

bool LightStreaksEngine::read(InputStream& stream)
{
    return readParameterBlock(stream, "LSTK", {{color, 4}, {directions[0], 4}, {weights[0], 8}});
}
bool LightStreaksEngine::write(OutputStream& stream)
{
    writeParameterBlock(stream, "LSTK", {{color, 4}, {directions[0], 4}, {weights[0], 8}});
    return true;
}

MotionBlurEngine::MotionBlurEngine(Program* program) : MultiPassEngine(program)
{
    std::memcpy(previousMatrix, identity, sizeof(identity));
    std::memcpy(currentMatrix, identity, sizeof(identity));
}

void MotionBlurEngine::render(Device& device, const SamplerSets& samplerSets, int32_t)
{
    device.setBlendState(BlendState());
    beginPass(device, secondTarget.get());
    program->setUniform2f("TexelSize", texelWidth(secondTarget.get()), texelHeight(secondTarget.get()));
    program->setUniformMatrix4fv("PreviousMatrix", previousMatrix);
    program->setUniformMatrix4fv("CurrentMatrix", currentMatrix);
    drawPass(device, samplerSets, 0);
}

bool MotionBlurEngine::read(InputStream& stream) { return readParameterBlock(stream, "MOTB", {}); }
bool MotionBlurEngine::write(OutputStream& stream)
{
    writeParameterBlock(stream, "MOTB", {});
    return true;
}
