// The post-processing chain of one demo part: SSAO, one glow-type effect, depth of field or
// motion blur, then one full-screen composite into the back buffer (grading, distortion, noise,
// gamma) picked from eight programs by which effects are on. Its parameters are the "BLIT"
// block followed by the blocks of its effects.
#pragma once

#include "core/Object.h"
#include "core/Stream.h"
#include "post/MultiPassEngine.h"
#include "core/Rng.h"
#include "rend/Device.h"

#include <string>

class BlitEngine : public Object {
public:
    // Told around each pass of render, by name ("ssao", "pair", "glow", "light_streaks",
    // "radial_blur", "dof_blur", "motion_blur", "composite"), and by the deferred scene that
    // owns the engine around its own ("gbuffer", "lights", "overlay"): a profiler brackets them
    // with GPU timer queries. The passes never nest.
    struct PassObserver {
        virtual ~PassObserver() = default;
        virtual void beginPass(const char* name) = 0;
        virtual void endPass() = 0;
    };
    // Tells the engine's observer, if there is one, of the pass its scope spans.
    class ObservedPass {
    public:
        ObservedPass(const BlitEngine* engine, const char* name)
            : observer(engine ? engine->passObserver : nullptr)
        {
            if (observer)
                observer->beginPass(name);
        }
        ~ObservedPass()
        {
            if (observer)
                observer->endPass();
        }
        ObservedPass(const ObservedPass&) = delete;
        ObservedPass& operator=(const ObservedPass&) = delete;

    private:
        PassObserver* observer;
    };

    enum Slot : int32_t {
        SlotBlur = 0, SlotGlow = 1, SlotLightStreaks = 2, SlotUnused = 3, SlotSSAO = 4,
        SlotMotionBlur = 5, SlotRadialBlur = 6, SlotPairFirst = 7, SlotPairSecond = 8,
        SlotCount = 9,
    };
    enum Flag : int32_t {
        FlagGlow = 1, FlagLightStreaks = 2, FlagDepthOfField = 4, FlagMotionBlur = 5,
        FlagRadialBlur = 6, FlagCount = 7,
    };
    static const char* const compositeNames[8];

    BlitEngine();
    ~BlitEngine() override;

    // gradientTexture names the texture bound as "color_grad"; width and height are the output
    // size. False when a composite program is missing or an effect fails to initiate.
    bool setup(const std::string& gradientTexture, int32_t width, int32_t height);
    void render(Device& device);
    bool read(InputStream& stream);
    bool write(OutputStream& stream);
    // Puts an effect of its slot's kind, never set up, into every stored slot that is empty (the
    // stand-in read and write use for an absent effect, kept), so every stored value can be set
    // and read back without a GL context: the content tools tune caches through it.
    void addStandIns();

    // 2 when any glow-type flag is set, plus 4 with depth of field (the SSAO term stays 0: its
    // result already flows into the colour input).
    static int32_t compositeIndex(const uint8_t flags[FlagCount]);
    void updateProgramIndex() { programIndex = compositeIndex(flags); }

    // Per-frame values the deferred scene writes before render.
    void setCameraRange(float near, float far);
    void setPartTime(float time) { noiseParams[1] = time; }
    // SSAO camera values: near, far, the 5 position-from-depth coefficients and the camera's
    // inverse projection (row by row; may be null to keep the current one). No-op without SSAO.
    void setSSAOCamera(float near, float far, const float projCoeffs[5],
                       const float* projectionInverse);
    // Motion-blur matrices (row by row, view-projection of the previous and current frame).
    void setMotionMatrices(const float previous[16], const float current[16]);
    // Null when the effect is not present.
    SSAOEngine* ssao() const;
    MotionBlurEngine* motionBlur() const;
    // One step of the engine's generator on noiseSeed (two per frame go to "noiseParams").
    float nextNoise()
    {
        Rng rng(noiseSeed);
        const float value = rng.next();
        noiseSeed = rng.state;
        return value;
    }
    // The grain sequence as it stands after `frames` composites from the engine's start, whatever
    // was drawn before: how a frame rendered on its own matches the same frame of a whole run.
    void restartNoise(int64_t frames)
    {
        Rng rng(initialNoiseSeed);
        rng.skip(2 * static_cast<uint64_t>(frames > 0 ? frames : 0));
        noiseSeed = rng.state;
    }

    Ref<VertexBuffer> quad;
    Ref<Program> programs[8];
    Ref<SamplerSet> samplerSets[8];
    int32_t programIndex = 0;
    Ref<MultiPassEngine> effects[SlotCount];
    SamplerSets effectSamplerSets[SlotCount];
    uint8_t flags[FlagCount] = {0, 0, 0, 0, 0, 0, 0};
    int32_t passCounts[7] = {4, 1, 1, 1, 1, 1, 1};
    float lutFade = 0.0f;
    float cameraRange[4] = {1.0f, 1024.0f, 1023.0f, -1024.0f};
    float dofParams[4] = {1.0f, 1.0f, 2.0f, 0.0f};
    float distortParams[4] = {0, 0, 0, 0};
    float gammaParams[2] = {1.0f, 1.0f};
    float noiseParams[3] = {0, 0, 0};
    int32_t outputWidth = 0, outputHeight = 0;
    static constexpr uint32_t initialNoiseSeed = 0x12345678u;
    uint32_t noiseSeed = initialNoiseSeed;
    PassObserver* passObserver = nullptr;

private:
    void runEffect(Device& device, int32_t slot, int32_t passes, const char* name);
};
