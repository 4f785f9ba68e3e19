// The blit chain of one part (see BlitEngine.h). Setup wires effects to named targets; render
// runs SSAO, one glow-type effect, depth of field or motion blur, then the composite. The
// "BLIT" block always carries all six effect blocks, present or not, so a cache's layout never
// depends on which effects a part set up.
#include "post/BlitEngine.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "post/ParameterBlock.h"

#include <algorithm>
#include <cstring>

// Indexed by three bits: 1 for SSAO, 2 for glow and 4 for depth of field. compositeIndex never
// adds the SSAO bit, so only even entries are drawn. Glow with depth of field gives 6, which is
// "post/blit_dof_glow".
const char* const BlitEngine::compositeNames[8] = {
    "post/blit",     "post/blit_ssao",     "post/blit_glow",     "post/blit_glow_ssao",
    "post/blit_dof", "post/blit_dof_ssao", "post/blit_dof_glow", "post/blit_dof_glow_ssao",
};

namespace {
// Pass counts beyond this are a broken cache, not a look: each pass is two full-screen draws.
const int32_t maxPassCount = 64;

// The slots whose blocks follow the "BLIT" fields, in stored order.
const int32_t storedSlots[6] = {BlitEngine::SlotBlur, BlitEngine::SlotGlow,
                                BlitEngine::SlotLightStreaks, BlitEngine::SlotSSAO,
                                BlitEngine::SlotMotionBlur, BlitEngine::SlotRadialBlur};

// A stand-in of the slot's kind, to read past or write the defaults of an absent effect.
Ref<MultiPassEngine> standIn(int32_t slot)
{
    // Each effect here is built without a program, and the SSAOEngine only looks its program up at
    // initiate. None of them is initiated, so ready() stays false and it serves only read and
    // write.
    switch (slot) {
    case BlitEngine::SlotBlur: return Ref<MultiPassEngine>(new BlurEngine(nullptr));
    case BlitEngine::SlotGlow: return Ref<MultiPassEngine>(new GlowEngine(nullptr));
    case BlitEngine::SlotLightStreaks: return Ref<MultiPassEngine>(new LightStreaksEngine(nullptr));
    case BlitEngine::SlotSSAO: return Ref<MultiPassEngine>(new SSAOEngine());
    case BlitEngine::SlotMotionBlur: return Ref<MultiPassEngine>(new MotionBlurEngine(nullptr));
    case BlitEngine::SlotRadialBlur: return Ref<MultiPassEngine>(new RadialBlurEngine(nullptr));
    // Null is never returned for the slots listed in storedSlots, which are the only slots read,
    // write and addStandIns pass.
    default: return nullptr;
    }
}

// Composites use the subset of the listed samplers their variant needs: bind what the program
// declares, and say so when it declares one whose texture is not there.
Ref<SamplerSet> compositeSamplerSet(Program* program,
                                    std::initializer_list<std::pair<const char*, std::string>> bindings)
{
    Ref<SamplerSet> set(new SamplerSet());
    for (const auto& binding : bindings) {
        if (!program->findSampler(binding.first))
            continue;
        if (!set->addTexture(program, binding.first, binding.second))
            Log::instance()->printf("	%s: missing texture %s for sampler %s",
                                    program->name.c_str(), binding.second.c_str(), binding.first);
    }
    return set;
}

// Unlike compositeSamplerSet, binds every listed pair without asking the program and ignores
// addTexture's result, so a texture that cannot be bound here goes unlogged.
Ref<SamplerSet> samplerSet(Program* program,
                           std::initializer_list<std::pair<const char*, std::string>> bindings)
{
    Ref<SamplerSet> set(new SamplerSet());
    for (const auto& binding : bindings)
        set->addTexture(program, binding.first, binding.second);
    return set;
}
} // namespace

BlitEngine::BlitEngine() = default;

// terminate drops each effect's targets and its quad handle, and the engine then drops its own
// handle. The shared quad is forgotten only when its last holder releases it.
BlitEngine::~BlitEngine()
{
    for (auto& effect : effects)
        if (effect)
            effect->terminate();
    MultiPassEngine::releaseQuad(quad);
}

// Worked cases: nothing set gives 0; glow alone gives 2; light streaks with depth of field gives 2
// + 4 = 6. Motion blur and SSAO never change the index.
int32_t BlitEngine::compositeIndex(const uint8_t f[FlagCount])
{
    const bool glowType = f[FlagGlow] || f[FlagLightStreaks] || f[FlagRadialBlur];
    return (glowType ? 2 : 0) + (f[FlagDepthOfField] ? 4 : 0);
}

// Every installed slot gets a fresh effect, so effect values read before setup are lost; a cache
// must be read after setup. The pair slots, flags and passCounts are left as they are.
bool BlitEngine::setup(const std::string& gradientTexture, int32_t width, int32_t height)
{
    // The output size is used only by render's setBackbuffer for the composite.
    outputWidth = width;
    outputHeight = height;
    // source names the colour input of the next stage: the lighting for SSAO, then SSAO's output
    // for everything after it.
    std::string source = "light_accumulation";
    FramebufferRegistry& targets = framebufferRegistry();
    ProgramRegistry& programsByName = programRegistry();

    // Each effect: program, targets, and its sampler sets (all of them bound to the effect's own
    // program, whose sampler table gives the units).
    auto install = [&](int32_t slot, MultiPassEngine* effect, const char* first,
                       const char* second) -> bool {
        // Held from here on, so an effect whose initiate fails is never stored and the slot keeps
        // what it had.
        Ref<MultiPassEngine> held(effect);
        if (!held->initiate(targets.find(first), targets.find(second)))
            return false;
        effects[slot] = held;
        effectSamplerSets[slot].clear();
        return true;
    };
    // Sampler sets 0, 1 and 2 give an effect's passes the source, the scratch target's colour
    // "blur_temp_color", and the colour of the result target named by second.
    auto threeOnTex = [&](int32_t slot, const char* second) {
        Program* program = effects[slot]->program.get();
        effectSamplerSets[slot] = {samplerSet(program, {{"tex", source}}),
                                   samplerSet(program, {{"tex", "blur_temp_color"}}),
                                   samplerSet(program, {{"tex", second}})};
    };

    // SSAO is installed first, with "ssao_buffer" as both targets, and its colour input is still
    // the lighting.
    if (!install(SlotSSAO, new SSAOEngine(), "ssao_buffer", "ssao_buffer"))
        return false;
    effectSamplerSets[SlotSSAO] = {samplerSet(effects[SlotSSAO]->program.get(),
                                              {{"depth_buffer", "backbuffer_depth"},
                                               {"normal_depth", "normal_depth"},
                                               {"color_buffer", source},
                                               {"rotate", "random_normals"}})};
    // From here on, the later effects and the composite's "color_buffer" read SSAO's output
    // instead of the lighting.
    source = "ssao_buffer";

    // Blur and motion blur share the targets "blur_temp" and "dof", and render runs at most one of
    // them. Glow, radial blur and light streaks share "blur_temp" and "blur" in the same way.
    if (!install(SlotBlur, new BlurEngine(programsByName.find("post/blur")), "blur_temp", "dof"))
        return false;
    threeOnTex(SlotBlur, "dof_color");
    if (!install(SlotMotionBlur, new MotionBlurEngine(programsByName.find("post/motion_blur")),
                 "blur_temp", "dof"))
        return false;
    effectSamplerSets[SlotMotionBlur] = {samplerSet(effects[SlotMotionBlur]->program.get(),
                                                    {{"color_buffer", source},
                                                     {"depth_buffer", "backbuffer_depth"}})};
    if (!install(SlotRadialBlur, new RadialBlurEngine(programsByName.find("post/radial_blur")),
                 "blur_temp", "blur"))
        return false;
    threeOnTex(SlotRadialBlur, "blur_color");
    if (!install(SlotGlow, new GlowEngine(programsByName.find("post/glow")), "blur_temp", "blur"))
        return false;
    threeOnTex(SlotGlow, "blur_color");
    if (!install(SlotLightStreaks, new LightStreaksEngine(programsByName.find("post/lightstreaks")),
                 "blur_temp", "blur"))
        return false;
    threeOnTex(SlotLightStreaks, "blur_color");

    // These equal the SSAOEngine field defaults. setSSAOCamera replaces near and far each frame,
    // and a later read replaces the rest.
    auto* ssaoEngine = static_cast<SSAOEngine*>(effects[SlotSSAO].get());
    ssaoEngine->near = 1.0f;
    ssaoEngine->far = 1024.0f;
    ssaoEngine->radius = 0.2f;
    ssaoEngine->attBias = 0.0f;
    ssaoEngine->attScale = ssaoEngine->attPower = ssaoEngine->giScale = ssaoEngine->depthScale = 1.0f;

    // A quad already held is kept across repeated setup calls, and a failed acquire fails the
    // whole setup.
    if (!quad)
        quad = MultiPassEngine::acquireQuad();
    if (!quad)
        return false;

    // All eight programs must exist, even ones the current flags never pick, because a later read
    // can change the flags without another setup.
    for (int i = 0; i < 8; ++i) {
        Program* program = programsByName.find(compositeNames[i]);
        if (!program)
            return false;
        programs[i] = program;
        samplerSets[i] = compositeSamplerSet(program, {{"color_buffer", source},
                                              {"depth_buffer", "backbuffer_depth"},
                                              {"glow_buffer", "blur_color"},
                                              {"dof_buffer", "dof_color"},
                                              {"ssao_buffer", "ssao_buffer"},
                                              {"diffuse_specular", "diffuse_specular"},
                                              {"normal_depth", "normal_depth"},
                                              {"color_lut", "color_map"},
                                              {"color_grad", gradientTexture},
                                              {"distort_lut", "noise"},
                                              {"noise_lut", "noise"},
                                              {"debug_buffer", "light_accumulation"}});
    }
    // Recomputed here because the flags may already hold values from an earlier read.
    updateProgramIndex();
    return true;
}

// With near 1 and far 1024, [2] is 1023 and [3] is -1024, which are the member's defaults. The
// composite receives all four values only under depth of field.
void BlitEngine::setCameraRange(float near, float far)
{
    cameraRange[0] = near;
    cameraRange[1] = far;
    cameraRange[2] = far - near;
    cameraRange[3] = -near * far;
}

// The cast relies on slot 4 holding an SSAOEngine, which setup and addStandIns put there.
SSAOEngine* BlitEngine::ssao() const { return static_cast<SSAOEngine*>(effects[SlotSSAO].get()); }

MotionBlurEngine* BlitEngine::motionBlur() const
{
    return static_cast<MotionBlurEngine*>(effects[SlotMotionBlur].get());
}

// Overwrites the near and far that setup gave. Radius and the attenuation values stay as set or as
// read from the cache.
void BlitEngine::setSSAOCamera(float near, float far, const float coefficients[5],
                               const float* projectionInverse)
{
    SSAOEngine* engine = ssao();
    if (!engine)
        return;
    engine->near = near;
    engine->far = far;
    std::memcpy(engine->projCoeffs, coefficients, sizeof(engine->projCoeffs));
    if (projectionInverse)
        std::memcpy(engine->projectionMatrixInverse, projectionInverse,
                    sizeof(engine->projectionMatrixInverse));
}

void BlitEngine::setMotionMatrices(const float previous[16], const float current[16])
{
    MotionBlurEngine* engine = motionBlur();
    if (!engine)
        return;
    std::memcpy(engine->previousMatrix, previous, sizeof(engine->previousMatrix));
    std::memcpy(engine->currentMatrix, current, sizeof(engine->currentMatrix));
}

void BlitEngine::render(Device& device)
{
    // Full-screen passes: whatever depth test or culling the scene left must not clip them.
    device.setDepthStencilState([] {
        DepthStencilState state;
        state.depthTest = false;
        state.depthWrite = false;
        return state;
    }());
    RasterizerState rasterizer;
    rasterizer.culling = false;
    device.setRasterizerState(rasterizer);

    // Effects a caller placed without setup (never initiated) have no targets to draw into.
    auto ready = [this](int32_t slot) { return effects[slot] && effects[slot]->ready(); };
    // SSAO depends on no flag, only on being ready, and always runs one pass.
    if (ready(SlotSSAO))
        runEffect(device, SlotSSAO, 1, "ssao");
    // setup never fills the pair slots, so this runs only when a caller has placed and initiated
    // both effects. The first renders before the second, each with one pass.
    if (ready(SlotPairSecond) && ready(SlotPairFirst)) {
        const ObservedPass pass(this, "pair");
        // What a caller puts in the pair is open; the first gets the camera range as a depth
        // linearisation triple when it is a program-driven effect.
        if (Program* program = effects[SlotPairFirst]->program.get()) {
            device.setProgram(program);
            // With near 1 and far 1024, the triple sent is (2, 1025, 1023).
            program->setUniform3f("CameraRange", 2.0f * cameraRange[0],
                                  cameraRange[0] + cameraRange[1], cameraRange[1] - cameraRange[0]);
        }
        effects[SlotPairFirst]->render(device, effectSamplerSets[SlotPairFirst], 1);
        effects[SlotPairSecond]->render(device, effectSamplerSets[SlotPairSecond], 1);
    }

    // At most one glow-type effect runs, with glow ahead of light streaks and light streaks ahead
    // of radial blur. If glow and radial blur are both on, only glow draws, and the composite
    // index is 2 either way.
    if (flags[FlagGlow]) {
        if (ready(SlotGlow))
            runEffect(device, SlotGlow, passCounts[SlotGlow], "glow");
    } else if (flags[FlagLightStreaks]) {
        if (ready(SlotLightStreaks))
            runEffect(device, SlotLightStreaks, passCounts[SlotLightStreaks], "light_streaks");
    } else if (flags[FlagRadialBlur]) {
        if (ready(SlotRadialBlur))
            runEffect(device, SlotRadialBlur, passCounts[SlotRadialBlur], "radial_blur");
    }

    // The motion blur flag is looked at only under depth of field, where motion blur takes the
    // place of the blur. With motion blur set alone, nothing runs here.
    if (flags[FlagDepthOfField]) {
        if (flags[FlagMotionBlur]) {
            if (ready(SlotMotionBlur))
                runEffect(device, SlotMotionBlur, 1, "motion_blur");
        } else if (ready(SlotBlur)) {
            // passCounts is indexed by slot, and SlotBlur is 0, so the glow-type effects above use
            // their own slot's count the same way.
            runEffect(device, SlotBlur, passCounts[0], "dof_blur");
        }
    }

    // The back buffer and the default blend state are set even when the program check below
    // returns early.
    device.setBackbuffer(outputWidth, outputHeight);
    device.setBlendState(BlendState());
    Program* program = programs[programIndex].get();
    if (!program)
        return;
    const ObservedPass pass(this, "composite");
    device.setProgram(program);
    program->setUniform1f("lut_fade", lutFade);
    program->setUniform3f("distortParams", distortParams[0], distortParams[1], distortParams[2]);
    program->setUniform2f("gammaParams", gammaParams[0], gammaParams[1]);
    // Each composite takes exactly two draws, which matches the 2 * frames that restartNoise
    // skips. An early return above takes none.
    const float r1 = nextNoise();
    const float r2 = nextNoise();
    program->setUniform3f("noiseParams", r1, r2, noiseParams[2]);
    // (width / 256) / width: the noise texture is tiled once per 256 pixels at any size.
    program->setUniform2f("invViewport", 0.00390625f, 0.00390625f);
    // dofParams[3] is derived every frame as [2] - [1], so with the defaults 2 and 1 it is 1, and
    // whatever read stored there is overwritten.
    if (flags[FlagDepthOfField]) {
        dofParams[3] = dofParams[2] - dofParams[1];
        program->setUniform4fv("CameraRange", cameraRange);
        program->setUniform4fv("DOFParams", dofParams);
    }
    // The sampler set at programIndex was built against that same program in setup.
    device.setSamplerSet(samplerSets[programIndex].get());
    device.setVertexBuffer(quad.get());
    device.drawArrays(PrimitiveTriangleStrip, 0, 4);
    // Cleared so that later draws do not keep the composite's textures bound.
    device.setSamplerSet(nullptr);
}

// The observer's scope covers all the passes of the effect.
void BlitEngine::runEffect(Device& device, int32_t slot, int32_t passes, const char* name)
{
    const ObservedPass pass(this, name);
    effects[slot]->render(device, effectSamplerSets[slot], passes);
}

bool BlitEngine::read(InputStream& stream)
{
    if (!stream.readTag("BLIT")) {
        Log::instance()->writeLine("Expected BLIT block");
        return false;
    }
    // The 91 bytes are: lutFade 4, distortParams 16, dofParams 16, gammaParams 8, noiseParams 12,
    // the flag bytes 7 and the pass counts 28. Checking them up front means the field reads below
    // cannot run short, so their results go unchecked.
    const size_t fixedBytes = 4 + 16 + 16 + 8 + 12 + 7 + 28;
    if (stream.remaining() < fixedBytes) {
        Log::instance()->printf("Short BLIT block: %zu bytes left, %zu needed", stream.remaining(),
                                fixedBytes);
        return false;
    }
    // Fields are assigned in place, so a failure in a later effect block leaves them already
    // changed.
    stream.readFloat(lutFade);
    for (float& v : distortParams) stream.readFloat(v);
    for (float& v : dofParams) stream.readFloat(v);
    for (float& v : gammaParams) stream.readFloat(v);
    for (float& v : noiseParams) stream.readFloat(v);
    stream.read(flags, sizeof(flags));
    for (int32_t& count : passCounts) stream.readInt32(count);

    // Flags are switches: anything but 0 or 1 is a damaged cache, read as on.
    for (int i = 0; i < FlagCount; ++i)
        if (flags[i] > 1) {
            Log::instance()->printf("BLIT flag %d: %d read as 1", i, int(flags[i]));
            flags[i] = 1;
        }
    // For example, -3 becomes 0 and 100 becomes 64.
    for (int i = 0; i < 7; ++i) {
        const int32_t clamped = std::clamp(passCounts[i], 0, maxPassCount);
        if (clamped != passCounts[i]) {
            Log::instance()->printf("BLIT pass count %d: %d clamped to %d", i, passCounts[i], clamped);
            passCounts[i] = clamped;
        }
    }

    // Blocks are taken in storedSlots order. A set-up effect reads its values in place. An absent
    // slot reads into a fresh object that is dropped afterwards, which only moves the stream past
    // that block.
    for (int32_t slot : storedSlots) {
        Ref<MultiPassEngine> effect = effects[slot] ? effects[slot] : standIn(slot);
        if (!effect->read(stream))
            return false;
    }
    // Reached only when every effect block has read.
    updateProgramIndex();
    return true;
}

// Only the six stored slots are filled; SlotUnused and the pair slots stay empty.
void BlitEngine::addStandIns()
{
    for (int32_t slot : storedSlots)
        if (!effects[slot])
            effects[slot] = standIn(slot);
}

bool BlitEngine::write(OutputStream& stream)
{
    // Fields are written in exactly the order read consumes them.
    stream.writeTag("BLIT");
    stream.writeFloat(lutFade);
    for (float v : distortParams) stream.writeFloat(v);
    for (float v : dofParams) stream.writeFloat(v);
    for (float v : gammaParams) stream.writeFloat(v);
    for (float v : noiseParams) stream.writeFloat(v);
    stream.write(flags, sizeof(flags));
    for (int32_t count : passCounts) stream.writeInt32(count);
    // An absent effect writes the defaults of a fresh effect of its kind, so the block's size
    // never depends on what setup installed.
    for (int32_t slot : storedSlots) {
        Ref<MultiPassEngine> effect = effects[slot] ? effects[slot] : standIn(slot);
        if (!effect->write(stream))
            return false;
    }
    return true;
}
