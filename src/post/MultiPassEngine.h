// Screen-space effects that draw full-screen quads between a scratch (first) and a result
// (second) render target: SSAO, blur, glow, radial blur, light streaks and motion blur. All
// effects share one quad vertex buffer that lives until the last effect is terminated; inputs
// come as sampler sets built by the blit engine, the effect only picks which one to bind.
#pragma once

#include "core/Object.h"
#include "core/Stream.h"
#include "rend/BufferObject.h"
#include "rend/Device.h"
#include "rend/Framebuffer.h"
#include "rend/Program.h"
#include "rend/SamplerSet.h"
#include "rend/VertexArrayObject.h"

#include <vector>

using SamplerSets = std::vector<Ref<SamplerSet>>;

class MultiPassEngine : public Object {
public:
    explicit MultiPassEngine(Program* program) : program(program) {}
    ~MultiPassEngine() override;

    // Stores the targets, creates the shared quad when needed and binds it to the program.
    virtual bool initiate(Framebuffer* first, Framebuffer* second);
    virtual void terminate();
    // Initiated and not terminated: only then may render run (it binds the targets).
    bool ready() const { return vertexArray && firstTarget && secondTarget && program; }
    virtual void render(Device& device, const SamplerSets& samplerSets, int32_t count) = 0;
    virtual bool read(InputStream& stream) = 0;
    virtual bool write(OutputStream& stream) = 0;

    // The quad every effect (and every blit engine) draws; null when no one holds it.
    static VertexBuffer* sharedQuad();
    // Creates the shared quad when it does not exist yet; the caller keeps a handle to it.
    static Ref<VertexBuffer> acquireQuad();
    // Drops the caller's handle; the last holder also makes the quad forgotten, so the next
    // acquire creates a fresh one (on whatever context is current then).
    static void releaseQuad(Ref<VertexBuffer>& handle);

    Ref<Framebuffer> firstTarget;
    Ref<Framebuffer> secondTarget;
    Ref<VertexBuffer> quad;
    Ref<VertexArrayObject> vertexArray;
    Ref<Program> program;

protected:
    // Binds the target (which sets the viewport) and the program, before the pass's uniforms.
    void beginPass(Device& device, Framebuffer* target);
    // Binds one sampler set (none when the index is beyond the array) and draws the quad.
    void drawPass(Device& device, const SamplerSets& samplerSets, size_t samplerSet);
    void drawQuad(Device& device);
};

class SSAOEngine : public MultiPassEngine {
public:
    // Looks its program "post/ssao" up in the program registry at initiate.
    SSAOEngine();
    bool initiate(Framebuffer* first, Framebuffer* second) override;
    void render(Device& device, const SamplerSets& samplerSets, int32_t count) override;
    bool read(InputStream& stream) override;
    bool write(OutputStream& stream) override;

    // The 16 kernel vectors for a target of the given size (what initiate uploads).
    static void computeSamples(int32_t width, int32_t height, float samples[16 * 3]);

    float near = 1.0f, far = 1024.0f, radius = 0.2f, attBias = 0.0f, attScale = 1.0f,
          attPower = 1.0f, giScale = 1.0f, depthScale = 1.0f;
    float projectionMatrixInverse[16]; // identity until the deferred scene writes it
    float projCoeffs[5] = {0, 0, 0, 0, 0};
    float samples[16 * 3] = {};
};

class BlurEngine : public MultiPassEngine {
public:
    using MultiPassEngine::MultiPassEngine;
    void render(Device& device, const SamplerSets& samplerSets, int32_t count) override;
    bool read(InputStream& stream) override;
    bool write(OutputStream& stream) override;
};

class GlowEngine : public MultiPassEngine {
public:
    using MultiPassEngine::MultiPassEngine;
    void render(Device& device, const SamplerSets& samplerSets, int32_t count) override;
    bool read(InputStream& stream) override;
    bool write(OutputStream& stream) override;

    float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
};

class RadialBlurEngine : public MultiPassEngine {
public:
    using MultiPassEngine::MultiPassEngine;
    void render(Device& device, const SamplerSets& samplerSets, int32_t count) override;
    bool read(InputStream& stream) override;
    bool write(OutputStream& stream) override;

    float color[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    float origin[2] = {0.5f, 0.5f};
    float radialParams[2] = {0.0f, 1.0f};
};

class LightStreaksEngine : public MultiPassEngine {
public:
    using MultiPassEngine::MultiPassEngine;
    void render(Device& device, const SamplerSets& samplerSets, int32_t count) override;
    bool read(InputStream& stream) override;
    bool write(OutputStream& stream) override;

    float color[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    float directions[2][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}};
    float weights[2][4] = {{0.25f, 0.1875f, 0.125f, 0.06f}, {0.25f, 0.1875f, 0.125f, 0.06f}};
};

class MotionBlurEngine : public MultiPassEngine {
public:
    explicit MotionBlurEngine(Program* program);
    void render(Device& device, const SamplerSets& samplerSets, int32_t count) override;
    bool read(InputStream& stream) override;
    bool write(OutputStream& stream) override;

    // Row by row, like every engine matrix; the deferred scene writes both each frame.
    float previousMatrix[16];
    float currentMatrix[16];
};
