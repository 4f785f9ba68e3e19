// The base of every demo scene: a Part that owns a scene graph, draws it into the G-buffer,
// adds up every light into "light_accumulation" with one program per light kind, lets the part
// draw its overlay, and hands the frame to its blit engine. Lights are points expanded on the
// GPU; the light buffer (48 bytes a light) is the only per-frame upload.
#pragma once

#include "runtime/Part.h"
#include "deferred/LightList.h"
#include "post/BlitEngine.h"
#include "rend/StateSet.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <vector>

class DeferredScene : public Part {
public:
    // Light program table: k = 0..7 the kind's program, 8 + k its shadowed variant, 16 the
    // light particles. Only 0..7 are required.
    enum : int32_t {
        LightProgramCount = 17, ShadowProgramOffset = 8, ParticleProgram = 16,
        RequiredLightPrograms = 8,
    };
    static const char* const lightProgramNames[LightProgramCount];

    DeferredScene();
    ~DeferredScene() override;

    bool initiate() override;
    void terminate() override;
    void update(float time, float frameTime) override;
    void render(Device* device, float time, float frameTime) override;
    // The part's own drawing into "light_accumulation", after the lights.
    virtual void renderOverlay(Device* device, const float* viewMatrix, float time);
    // The overlay's states, for renderOverlay: the state set bound to the device and reset, then
    // added one to one on the first buffer, no depth test or writes (forward programs compare
    // with the scene depth themselves), both faces.
    void pushOverlayStates(Device* device);
    virtual Ref<Scene> createScene() = 0;

    // Programs, sampler sets, the sorted light list, the light buffer and its vertex arrays.
    bool initiateLights();

    // The frame's steps, in order; public so tests and benchmarks can time and check them.
    void prepareCamera(Device* device, float time);
    void fillLightBuffer();
    void renderGBuffer(Device* device);
    void renderLights(Device* device, float time);

    std::vector<Ref<Program>> lightPrograms;
    std::vector<Ref<SamplerSet>> lightSamplerSets;
    std::vector<Light*> lights;
    Ref<VertexBuffer> lightBuffer;
    std::vector<Ref<VertexArrayObject>> lightArrays;
    int32_t kindStart[LightKindCount + 1] = {};
    int32_t firstShadowed[LightKindCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    Ref<Scene> scene;
    Ref<StateSet> stateSet;
    Ref<Camera> camera;
    float previousView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Ref<Framebuffer> gbuffer;
    Ref<Framebuffer> lightAccumulation;
    bool drawLightParticles = false;
    float lightClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float radiusScale = 0.5f;
    float targetTexelSize[2] = {1.0f, 1.0f};
    float projCoeffs[5] = {0, 0, 0, 0, 0};
    std::vector<Ref<Camera>> cameras;

private:
    // The values the blit engine needs each frame, and its render; one place for both.
    void handToBlitEngine(Device* device, const float* projection, const float* projectionInverse,
                          float time);
    void renderBlitEngine(Device* device);
    void drawLights(Device* device);
    void bindLightProgram(Device* device, int32_t index);
    void drawShadowedSpots(Device* device, int32_t shadowed, int32_t count);
    void drawCubeLights(Device* device, const float* view);
    void drawProjectiveLights(Device* device, int32_t shadowed, int32_t count);
    void drawParticles(Device* device);
};
