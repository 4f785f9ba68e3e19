// DeferredScene: initiation of the light machinery and the frame (camera values, light buffer,
// G-buffer pass, light pass per kind, overlay, blit engine). Light kinds that need a texture per
// light (shadowed spots, cube and projective lights) are drawn one point at a time; every other
// kind goes out as one draw of points.
#include "deferred/DeferredScene.h"

#include "core/Log.h"
#include "core/Matrix.h"
#include "rend/Registries.h"

#include <cstring>

const char* const DeferredScene::lightProgramNames[LightProgramCount] = {
    "deferred/dirlight", "deferred/pointlight", "deferred/spotlight", "deferred/arealight",
    "deferred/linearlight", "deferred/cubelight", "deferred/ambientlight",
    "deferred/projectivelight",
    "deferred/dirlight_shadow", "deferred/pointlight_shadow", "deferred/spotlight_shadow",
    "deferred/arealight_shadow", "deferred/linearlight_shadow", "deferred/cubelight_shadow",
    "deferred/ambientlight_shadow", "deferred/projectivelight_shadow",
    "deferred/light_particle",
};

namespace {

// Texture (from the registry) -> sampler, for every light program.
const struct { const char* texture; const char* sampler; } lightSamplers[] = {
    {"diffuse_specular", "diffuse_specular"},
    {"normal_depth", "normal_depth"},
    {"backbuffer_depth", "depth"},
    {"cubemaps/viruslight", "cubemap"},
    {"pointlight", "proj_tex"},
    {"pointlight", "particle"},
};

const int32_t spotKind = SpotLightKind, cubeKind = CubeLightKind, projectiveKind = ProjectiveLightKind;

} // namespace

DeferredScene::DeferredScene() = default;

DeferredScene::~DeferredScene()
{
    terminate();
}

bool DeferredScene::initiate()
{
    stateSet = nullptr;
    scene = createScene();
    if (!scene || !initiateLights())
        return false;
    gbuffer = framebufferRegistry().find("gbuffer");
    lightAccumulation = framebufferRegistry().find("light_accumulation");
    return true;
}

void DeferredScene::terminate()
{
    lightArrays.clear();
    lightPrograms.clear();
    lightSamplerSets.clear();
    lights.clear();
    cameras.clear();
    camera = nullptr;
    stateSet = nullptr;
    scene = nullptr;
    gbuffer = nullptr;
    lightAccumulation = nullptr;
    lightBuffer = nullptr;
}

bool DeferredScene::initiateLights()
{
    Log* log = Log::instance();
    lightPrograms.clear();
    lightSamplerSets.clear();
    lightArrays.clear();
    for (int32_t i = 0; i < LightProgramCount; ++i) {
        Program* program = programRegistry().find(lightProgramNames[i]);
        if (!program && i < RequiredLightPrograms) {
            log->printf("DeferredScene::initiateLights() unable to find shader: %s",
                        lightProgramNames[i]);
            return false;
        }
        lightPrograms.emplace_back(program);
        Ref<SamplerSet> set;
        if (program) {
            set = new SamplerSet();
            // Only the samplers the program declares: each light shader reads a few of the six,
            // and SamplerSet logs every name a program lacks.
            for (const auto& binding : lightSamplers)
                if (program->findSampler(binding.sampler))
                    set->addTexture(program, binding.sampler, binding.texture);
        }
        lightSamplerSets.push_back(set);
    }

    lights = collectLights(scene ? scene->root.get() : nullptr);
    if (lights.empty()) {
        log->writeLine("DeferredScene::initiateLights() no lights defined");
        return false;
    }
    sortLights(lights);
    lightRanges(lights, kindStart, firstShadowed);

    lightBuffer = new VertexBuffer();
    lightBuffer->stride = LightRecordFloats * 4;
    lightBuffer->addAttribute(SemanticPosition, 0, 3);
    lightBuffer->addAttribute(SemanticNormal, 12, 3);
    lightBuffer->addAttribute(SemanticColor, 24, 3);
    lightBuffer->addAttribute(SemanticTexcoord, 36, 3);
    lightBuffer->create();
    lightBuffer->bind();
    lightBuffer->bufferData(StreamDraw, static_cast<GLsizeiptr>(lights.size()) * lightBuffer->stride,
                            nullptr);
    lightBuffer->unbind();

    for (const Ref<Program>& program : lightPrograms)
        lightArrays.push_back(program ? VertexArrayObjectBuilder::buildVertexArrayObject(
                                            program.get(), lightBuffer.get(), nullptr)
                                      : Ref<VertexArrayObject>());
    return true;
}

void DeferredScene::update(float time, float)
{
    if (scene)
        scene->update(time);
}

void DeferredScene::renderOverlay(Device*, const float*, float) {}

void DeferredScene::pushOverlayStates(Device* device)
{
    if (!stateSet)
        stateSet = new StateSet(device);
    DepthStencilState depth;
    depth.depthTest = false;
    depth.depthWrite = false;
    depth.nearDepth = 0.0f;
    depth.farDepth = 1.0f;
    depth.depthFunction = CompareLess;
    depth.stencilTest = false;
    RasterizerState rasterizer;
    rasterizer.culling = false;
    stateSet->device = device;
    stateSet->reset();
    stateSet->pushBlendState(additiveBlendState());
    stateSet->pushDepthStencilState(depth);
    stateSet->pushRasterizerState(rasterizer);
}

void DeferredScene::render(Device* device, float time, float)
{
    // The part chooses the camera; a part that never did gets the first one.
    if (!camera && !cameras.empty())
        camera = cameras.front();
    if (!camera || !scene || !gbuffer || !lightAccumulation)
        return;
    prepareCamera(device, time);
    fillLightBuffer();
    renderGBuffer(device);
    renderLights(device, time);
    renderBlitEngine(device);
}

void DeferredScene::prepareCamera(Device* device, float time)
{
    camera->setAspect(static_cast<float>(gbuffer->width) / static_cast<float>(gbuffer->height));
    float inverse[16];
    mat4Inverse(camera->projection, inverse);
    device->setMatrix4(camera->projection, ProjectionMatrix);
    device->setMatrix4(inverse, ProjectionMatrixInverse);
    // Row-major: IP[0][0], IP[1][1], IP[2][3], IP[3][2], IP[3][3].
    projCoeffs[0] = inverse[0];
    projCoeffs[1] = inverse[5];
    projCoeffs[2] = inverse[11];
    projCoeffs[3] = inverse[14];
    projCoeffs[4] = inverse[15];
    handToBlitEngine(device, camera->projection, inverse, time);
    std::memcpy(previousView, camera->view, sizeof(previousView));
}

void DeferredScene::fillLightBuffer()
{
    lightBuffer->bind();
    auto* records = static_cast<float*>(lightBuffer->map());
    if (records) {
        for (size_t i = 0; i < lights.size(); ++i) {
            float* record = records + i * LightRecordFloats;
            lightRecord(*lights[i], camera->view, record);
            // A disabled light still takes its place in its kind's draw (the ranges are fixed
            // at initiation) but adds nothing.
            if (!lights[i]->enabled)
                std::fill(record + 6, record + 9, 0.0f);
        }
        lightBuffer->unmap();
    }
    lightBuffer->unbind();
}

void DeferredScene::renderGBuffer(Device* device)
{
    const BlitEngine::ObservedPass pass(blitEngine.get(), "gbuffer");
    device->setFramebuffer(gbuffer.get());
    targetTexelSize[0] = 1.0f / static_cast<float>(gbuffer->width);
    targetTexelSize[1] = 1.0f / static_cast<float>(gbuffer->height);
    const float colour0[4] = {0, 0, 0, 0}, colour1[4] = {0, 0, 1, 1};
    BlendState blend;
    blend.enabled = false;
    blend.equation = BlendEquationMin; // the cached value: no equation call, ADD stays in force
    blend.drawBufferMask = 0;
    DepthStencilState depth;
    depth.depthTest = true;
    depth.depthFunction = CompareLessEqual;
    depth.depthWrite = true;
    depth.stencilTest = false;
    RasterizerState rasterizer;
    rasterizer.culling = true;
    rasterizer.cullFace = CullBack;
    rasterizer.frontFace = FrontFaceCounterClockwise;
    rasterizer.scissor = false;
    if (!stateSet || stateSet->device != device)
        stateSet = new StateSet(device);
    stateSet->reset();
    stateSet->pushBlendState(blend);
    stateSet->pushDepthStencilState(depth);
    stateSet->pushRasterizerState(rasterizer);
    // The states go in before the clears: a clear writes only what the masks let through, and
    // the light pass of the previous frame left depth writes off.
    device->clearColorBuffer(0, colour0);
    device->clearColorBuffer(1, colour1);
    device->clearDepthStencilBuffer();
    scene->render(camera->view, stateSet.get(), 0);
}

void DeferredScene::bindLightProgram(Device* device, int32_t index)
{
    Program* program = lightPrograms[index].get();
    // Unbind the array first: setProgram disables the old program's attributes in whatever
    // vertex array is bound, and would break the previous kind's array for the next frame.
    device->setVertexArrayObject(nullptr);
    device->setProgram(program);
    program->setUniform2f("viewport", targetTexelSize[0], targetTexelSize[1]);
    program->setUniform1fv("projCoeffs", projCoeffs);
    program->setUniform3f("XAxis", 1, 0, 0);
    program->setUniform3f("YAxis", 0, 1, 0);
    device->setSamplerSet(lightSamplerSets[index].get());
    device->setVertexArrayObject(lightArrays[index].get());
}

void DeferredScene::renderLights(Device* device, float time)
{
    drawLights(device);
    const BlitEngine::ObservedPass pass(blitEngine.get(), "overlay");
    renderOverlay(device, camera->view, time);
}

void DeferredScene::drawLights(Device* device)
{
    const BlitEngine::ObservedPass pass(blitEngine.get(), "lights");
    device->setFramebuffer(lightAccumulation.get());
    targetTexelSize[0] = 1.0f / static_cast<float>(lightAccumulation->width);
    targetTexelSize[1] = 1.0f / static_cast<float>(lightAccumulation->height);

    // Lights add up: blending on buffer 0 only, one + one, as long as the context's equation is
    // the default add (index 1 is never issued by the cache unless it changes).
    const BlendState blend = additiveBlendState();
    DepthStencilState depth;
    depth.depthTest = false;
    depth.depthWrite = false;
    depth.stencilTest = false;
    RasterizerState rasterizer;
    rasterizer.culling = false;
    rasterizer.scissor = false;
    // The clear goes out with writes open (the light pass never writes depth, and colour masks
    // stay all on), then the additive state.
    device->clearColorBuffer(0, lightClearColor);
    device->setBlendState(blend);
    device->setDepthStencilState(depth);
    device->setRasterizerState(rasterizer);

    const float* view = camera->view;
    for (int32_t k = 0; k < LightKindCount; ++k) {
        const int32_t first = kindStart[k];
        const int32_t count = kindStart[k + 1] - first;
        if (count <= 0)
            continue;
        bindLightProgram(device, k);
        if (k == spotKind) {
            const int32_t shadowed = firstShadowed[k] < 0 ? count : firstShadowed[k];
            if (shadowed > 0)
                device->drawArrays(PrimitivePoints, first, shadowed);
            if (shadowed < count)
                drawShadowedSpots(device, shadowed, count);
        } else if (k == cubeKind) {
            drawCubeLights(device, view);
        } else if (k == projectiveKind) {
            const int32_t shadowed = firstShadowed[k] < 0 ? count : firstShadowed[k];
            drawProjectiveLights(device, shadowed, count);
        } else {
            device->drawArrays(PrimitivePoints, first, count);
        }
    }
    device->setVertexArrayObject(nullptr);
    if (drawLightParticles)
        drawParticles(device);
}

void DeferredScene::drawShadowedSpots(Device* device, int32_t shadowed, int32_t count)
{
    const int32_t variant = ShadowProgramOffset + spotKind;
    // Without its shadow program a shadowed spot light is skipped: binding a null program would
    // leave the previous kind's program drawing these points.
    if (!lightPrograms[variant])
        return;
    bindLightProgram(device, variant);
    for (int32_t j = shadowed; j < count; ++j) {
        Light* light = lights[kindStart[spotKind] + j];
        if (!light->enabled)
            continue;
        device->setSampler("shadowmap", light->shadowMap.get());
        device->setMatrix4(light->shadowMatrix, ShadowMatrix);
        device->drawArrays(PrimitivePoints, kindStart[spotKind] + j, 1);
    }
}

void DeferredScene::drawCubeLights(Device* device, const float* view)
{
    for (int32_t i = kindStart[cubeKind]; i < kindStart[cubeKind + 1]; ++i) {
        auto* light = static_cast<CubeLight*>(lights[i]);
        float lightView[16], inverse[16];
        mat4Multiply(view, light->transform.worldMatrix, lightView);
        mat4Inverse(lightView, inverse);
        device->setMatrix4(inverse, TextureMatrix);
        device->setSampler("cubemap", light->cubeTexture.get());
        device->drawArrays(PrimitivePoints, i, 1);
    }
}

void DeferredScene::drawProjectiveLights(Device* device, int32_t shadowed, int32_t count)
{
    const int32_t first = kindStart[projectiveKind];
    for (int32_t j = 0; j < shadowed; ++j) {
        auto* light = static_cast<ProjectiveLight*>(lights[first + j]);
        device->setSampler("proj_tex", light->projectedTexture.get());
        device->setMatrix4(light->textureMatrix, TextureMatrix);
        device->drawArrays(PrimitivePoints, first + j, 1);
    }
    const int32_t variant = ShadowProgramOffset + projectiveKind;
    if (shadowed >= count || !lightPrograms[variant])
        return; // shadowed projective lights without their program are skipped
    bindLightProgram(device, variant);
    for (int32_t j = shadowed; j < count; ++j) {
        auto* light = static_cast<ProjectiveLight*>(lights[first + j]);
        device->setSampler("proj_tex", light->projectedTexture.get());
        device->setSampler("shadowmap", light->shadowMap.get());
        device->setMatrix4(light->textureMatrix, TextureMatrix);
        device->setMatrix4(light->shadowMatrix, ShadowMatrix);
        device->drawArrays(PrimitivePoints, first + j, 1);
    }
}

void DeferredScene::drawParticles(Device* device)
{
    if (!lightPrograms[ParticleProgram])
        return;
    bindLightProgram(device, ParticleProgram);
    lightPrograms[ParticleProgram]->setUniform1f("radiusScale", radiusScale);
    for (int32_t kind : {int32_t(PointLightKind), cubeKind}) {
        const int32_t count = kindStart[kind + 1] - kindStart[kind];
        if (count > 0)
            device->drawArrays(PrimitivePoints, kindStart[kind], count);
    }
    device->setVertexArrayObject(nullptr);
}
