// The deferred scene on a real context with the built content's G-buffer, light target and
// light programs: initiation and its failures, the light pass's draws per kind (one call of
// points, or one per light where a light needs its own texture), and the test scene lit and read
// back: every light brightens its own patch of floor and nothing else, no texel is NaN, and the
// frames are written as PNG for review.
#include "deferred/DeferredWorld.h"

#include "ImageWriter.h"
#include "core/Log.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

using namespace deferredworld;

namespace {

const int frameWidth = 640, frameHeight = 360;

class DeferredSceneGLTest : public ::testing::Test {
protected:
    // The context must exist before anything else; the call recorder is installed before the
    // content loads so that lightPassDraws can capture the light pass later.
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << "needs a display with OpenGL (make test starts Xvfb)";
        GLCalls::install();
        ASSERT_TRUE(loadContent(HALCYON_DATA, frameWidth, frameHeight)) << gl.logText();
        device = new Device();
    }
    void TearDown() override
    {
        // The device is released before the registries are cleared.
        device = nullptr;
        clearRegistries();
    }

    // One frame's three deferred steps (the blit engine is left out: no post chain here).
    void drawFrame(DeferredScene& scene)
    {
        device->resetDevice();
        scene.update(0.0f, 0.0f);
        scene.prepareCamera(device.get(), 0.0f);
        scene.fillLightBuffer();
        scene.renderGBuffer(device.get());
        scene.renderLights(device.get(), 0.0f);
        device->setFramebuffer(nullptr);
    }

    // The light pass's draws as "program first+count", in order.
    std::vector<std::string> lightPassDraws(DeferredScene& scene)
    {
        // These are drawFrame's steps up to the G-buffer; renderLights runs alone further down so
        // that only its calls are recorded.
        device->resetDevice();
        scene.update(0.0f, 0.0f);
        scene.prepareCamera(device.get(), 0.0f);
        scene.fillLightBuffer();
        scene.renderGBuffer(device.get());
        // Maps each light program's GL object name to its registry name, so a recorded
        // glUseProgram can be attributed to a program; programs missing from the registry get no
        // entry.
        std::map<unsigned long long, std::string> programNames;
        for (int i = 0; i < DeferredScene::LightProgramCount; ++i)
            if (Program* program = programRegistry().find(DeferredScene::lightProgramNames[i]))
                programNames[program->object] = DeferredScene::lightProgramNames[i];
        GLCalls::start();
        scene.renderLights(device.get(), 0.0f);
        GLCalls::stop();
        std::vector<std::string> draws;
        // Any draw that comes before a glUseProgram is attributed to "?".
        std::string program = "?";
        for (const std::string& call : GLCalls::calls()) {
            unsigned long long name = 0;
            int first = 0, count = 0, primitive = 0;
            // glUseProgram(0) is ignored by the name test, so unbinding keeps the last program; a
            // program that isn't a light program reads as "other".
            if (std::sscanf(call.c_str(), "glUseProgram(%llu)", &name) == 1 && name)
                program = programNames.count(name) ? programNames[name] : "other";
            else if (std::sscanf(call.c_str(), "glDrawArrays(%d, %d, %d)", &primitive, &first, &count) == 3)
                draws.push_back(program.substr(9) + " " + std::to_string(first) + "+" + std::to_string(count));
        }
        return draws;
    }

    GLTestContext gl{4, 3, 64, 64};
    Ref<Device> device;
};

// A scene of the given lights (codes as in LightListTest: p point, s spot, c cube,
// j projective, m ambient; "*" casts shadows, "-" after it: disabled) and a camera.
struct CodedScene : DeferredScene {
    explicit CodedScene(const std::string& codes) : codes(codes) {}
    Ref<Scene> createScene() override
    {
        // "none" gives an empty group and no camera, which lets initiation run without lights.
        if (codes == "none")
            return new Scene(new Group());
        const float white[3] = {1, 1, 1};
        Ref<Group> root = new Group();
        // Letters make lights; spaces, '*' and '-' fall to the default case and are skipped,
        // because the inner loop below has already applied the modifiers to the light before them.
        for (size_t i = 0; i < codes.size(); ++i) {
            Ref<Light> light;
            switch (codes[i]) {
            case 'p': light = new PointLight(white, 1, 3); break;
            case 's': light = new SpotLight(white, 1, 3, 0.5f, 0.1f); break;
            case 'm': light = new AmbientLight(white, 1); break;
            case 'c': {
                Ref<CubeLight> cube = new CubeLight(white, 1, 3);
                cube->cubeTexture = textureRegistry().find("cubemaps/viruslight");
                light = cube.get();
                break;
            }
            case 'j':
                light = new ProjectiveLight(white, 1, 3, 40, 0.5f, 0.1f, 1, textureRegistry().find("pointlight"));
                break;
            default: continue;
            }
            // The modifiers after a letter apply up to the first character that is not '*' or '-'.
            // In "s*-" the spot casts shadows and is disabled; in "s s-" the space ends the first
            // spot's run.
            for (size_t j = i + 1; j < codes.size() && (codes[j] == '*' || codes[j] == '-'); ++j) {
                if (codes[j] == '*') {
                    light->castsShadow = true;
                    light->shadowMap = textureRegistry().find("pointlight");
                }
                if (codes[j] == '-')
                    light->enabled = false;
            }
            addChild(root.get(), light.get(), true);
        }
        // The camera has a 60° field, near 0.5 and far 50, the same values the camera test uses to
        // rebuild the expected projection.
        camera = new Camera(60.0f, 0.5f, 50.0f);
        addChild(root.get(), camera.get(), true);
        return new Scene(root.get());
    }
    std::string codes;
};

// Takes a program out of the registry for as long as it lives (name may be null: nothing).
struct WithoutProgram {
    // A null name is stored as an empty string; no program is taken, and kept stays null, so the
    // destructor restores nothing.
    explicit WithoutProgram(const char* name) : name(name ? name : "")
    {
        if (name) {
            // The program is kept before it is removed so that the destructor can add it back
            // under the same name.
            kept = programRegistry().find(name);
            programRegistry().remove(name);
        }
    }
    ~WithoutProgram()
    {
        if (kept)
            programRegistry().add(name, kept.get());
    }
    std::string name;
    Ref<Program> kept;
};

// GL errors reach the log as lines that contain " : GL_".
bool hasGLErrorLine(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line.find(" : GL_") != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST_F(DeferredSceneGLTest, InitiationNeedsTheKindProgramsAndALight)
{
    const struct {
        const char* name;
        const char* lights;
        const char* removedProgram;
        bool initiates;
        const char* logLine; // the last line, without indentation
    } cases[] = {
        {"every program there", "pm", nullptr, true, nullptr},
        {"a scene without lights", "none", nullptr, false,
         "DeferredScene::initiateLights() no lights defined"},
        {"a required program missing", "pm", "deferred/arealight", false,
         "DeferredScene::initiateLights() unable to find shader: deferred/arealight"},
        {"no particle program: particles are optional", "pm", "deferred/light_particle", true, nullptr},
        {"no spot shadow program: accepted at initiation", "s*", "deferred/spotlight_shadow", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program is removed before the scene is built and initiated. Because scene is
        // declared after removed, it is destroyed first, and the program returns to the registry
        // only after that.
        WithoutProgram removed(c.removedProgram);
        Ref<CodedScene> scene = new CodedScene(c.lights);
        EXPECT_EQ(scene->initiate(), c.initiates);
        if (c.logLine) {
            // The case's message must be the log's last line; the leading tabs are stripped before
            // the comparison.
            std::string last = gl.logLines().back();
            last.erase(0, last.find_first_not_of('\t'));
            EXPECT_EQ(last, c.logLine);
        }
        if (c.initiates) {
            // The scene holds seventeen light arrays once it initiates.
            EXPECT_EQ(scene->lightArrays.size(), 17u);
            EXPECT_TRUE(scene->gbuffer);
            EXPECT_TRUE(scene->lightAccumulation);
            // The content has the spot and projective shadow variants only (the others are
            // never drawn with); a missing program leaves null entries, never a placeholder.
            for (int i = 0; i < DeferredScene::LightProgramCount; ++i) {
                const std::string name = DeferredScene::lightProgramNames[i];
                // Besides the removed program, the entries 8 to 15 other than 10 and 15 are
                // expected to be null in every case. By the last test's rule, these are the shadow
                // variants the content doesn't ship.
                const bool missing = (c.removedProgram && name == c.removedProgram) ||
                                     (i >= 8 && i < 16 && i != 10 && i != 15);
                // A missing program must leave its program, vertex array and sampler set all null
                // together.
                EXPECT_EQ(!scene->lightPrograms[i], missing) << name;
                EXPECT_EQ(!scene->lightArrays[i], missing) << name;
                EXPECT_EQ(!scene->lightSamplerSets[i], missing) << name;
            }
        }
        scene->terminate();
    }
}

TEST_F(DeferredSceneGLTest, LightPassDrawsOnePointCallPerKindAndSingleDrawsWhereALightNeedsATexture)
{
    // The draws name the program, the index of the first light and the light count. Lights are
    // ordered by kind (point, spot, cube, ambient in "c m p s p"), unshadowed before shadowed.
    // Particle draws reuse the point and cube ranges. A disabled shadowed spot is not drawn, while
    // a disabled unshadowed spot stays inside the single call.
    const struct {
        const char* name;
        const char* lights;
        bool particles;
        const char* removedProgram;
        std::vector<std::string> draws;
    } cases[] = {
        {"only an ambient light", "m", false, nullptr, {"ambientlight 0+1"}},
        {"unshadowed spots in one call", "sss", false, nullptr, {"spotlight 0+3"}},
        {"two shadowed spots, one disabled; a disabled unshadowed spot still drawn", "s s- s* s*-",
         false, nullptr, {"spotlight 0+2", "spotlight_shadow 2+1"}},
        {"shadowed spots without their program are skipped", "s s*", false,
         "deferred/spotlight_shadow", {"spotlight 0+1"}},
        {"a shadowed point light uses the point program", "p*p", false, nullptr, {"pointlight 0+2"}},
        {"cube lights one by one", "cc", false, nullptr, {"cubelight 0+1", "cubelight 1+1"}},
        {"projective lights one by one, casters with the variant", "j* j j", false, nullptr,
         {"projectivelight 0+1", "projectivelight 1+1", "projectivelight_shadow 2+1"}},
        {"shadowed projective without its program skipped", "j j*", false,
         "deferred/projectivelight_shadow", {"projectivelight 0+1"}},
        {"kinds in order, particles over point and cube lights", "c m p s p", true, nullptr,
         {"pointlight 0+2", "spotlight 2+1", "cubelight 3+1", "ambientlight 4+1",
          "light_particle 0+2", "light_particle 3+1"}},
        {"particles on but their program missing", "p", true, "deferred/light_particle",
         {"pointlight 0+1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WithoutProgram removed(c.removedProgram);
        Ref<CodedScene> scene = new CodedScene(c.lights);
        ASSERT_TRUE(scene->initiate());
        scene->drawLightParticles = c.particles;
        EXPECT_EQ(lightPassDraws(*scene), c.draws);
        // The light pass must leave the device's vertex array unbound, which the overlay test also
        // depends on.
        EXPECT_FALSE(device->boundVertexArray) << "no vertex array stays bound";
        scene->terminate();
    }
    // The log is checked once, after every case, so that an error from any case fails the test.
    EXPECT_FALSE(hasGLErrorLine(gl.logLines())) << gl.logText();
}

TEST_F(DeferredSceneGLTest, HandsTheCameraToTheBlitEngineEveryFrame)
{
    // Camera range and part time for the composite; near, far, the five inverse-projection
    // coefficients and the inverse projection for SSAO; for motion blur inverse(P·V) of this
    // frame and P·V of the previous one (the identity view before the first frame).
    Ref<CodedScene> scene = new CodedScene("p");
    ASSERT_TRUE(scene->initiate());
    scene->blitEngine = new BlitEngine();
    scene->blitEngine->effects[BlitEngine::SlotSSAO] = new SSAOEngine();
    scene->blitEngine->effects[BlitEngine::SlotMotionBlur] = new MotionBlurEngine(nullptr);
    Camera* camera = scene->camera.get();
    // With UsePosition set, the position written below is what moves the camera's view.
    camera->transform.flags = UsePosition;

    float previousView[16];
    mat4Identity(previousView);
    // Each frame's time is 7.5 plus x, so noiseParams[1] can be matched to its own frame.
    for (float x : {0.0f, 2.0f, 5.0f}) {
        SCOPED_TRACE(x);
        camera->transform.position[0] = x;
        scene->update(7.5f + x, 0.0f);
        scene->prepareCamera(device.get(), 7.5f + x);
        const float* view = camera->view;
        float projection[16], inverse[16], viewProjection[16], current[16], previous[16];
        // The expected projection is rebuilt from the camera's own values and the frame's 640:360
        // aspect.
        mat4Perspective(60.0f, 640.0f / 360.0f, 0.5f, 50.0f, projection);
        mat4Inverse(projection, inverse);
        mat4Multiply(projection, view, viewProjection);
        mat4Inverse(viewProjection, current);
        // previousView is the identity on the first pass, so the first previous matrix is the
        // projection alone.
        mat4Multiply(projection, previousView, previous);

        BlitEngine& blit = *scene->blitEngine;
        // The expected values are near, far, far minus near, and -25.
        const float range[4] = {0.5f, 50.0f, 49.5f, -25.0f};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(blit.cameraRange[i], range[i]) << i;
        EXPECT_EQ(blit.noiseParams[1], 7.5f + x);
        SSAOEngine& ssao = *blit.ssao();
        EXPECT_EQ(ssao.near, 0.5f);
        EXPECT_EQ(ssao.far, 50.0f);
        // The five coefficients are entries 0, 5, 11, 14 and 15 of the inverse projection.
        const float coefficients[5] = {inverse[0], inverse[5], inverse[11], inverse[14], inverse[15]};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(ssao.projCoeffs[i], coefficients[i], 1e-5f) << i;
            // The check is exact: SSAO must get the very values the scene gives its light
            // programs.
            EXPECT_EQ(ssao.projCoeffs[i], scene->projCoeffs[i]) << "the light programs' values";
        }
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(ssao.projectionMatrixInverse[i], inverse[i], 1e-5f) << i;
            EXPECT_NEAR(blit.motionBlur()->currentMatrix[i], current[i], 1e-4f) << i;
            EXPECT_NEAR(blit.motionBlur()->previousMatrix[i], previous[i], 1e-4f) << i;
        }
        // This frame's view becomes the previous view for the next pass.
        std::copy(view, view + 16, previousView);
    }
    scene->terminate();
}

namespace {

// Records what the overlay hook sees.
struct OverlayScene : CodedScene {
    OverlayScene() : CodedScene("pm") {}
    void renderOverlay(Device* device, const float* viewMatrix, float time) override
    {
        ++overlays;
        overlayTime = time;
        std::copy(viewMatrix, viewMatrix + 16, overlayView);
        // The framebuffer and the vertex array are recorded as they are at the moment the hook
        // runs, after the light pass.
        overlayTarget = device->currentFramebuffer.get();
        overlayArray = device->boundVertexArray.get();
    }
    int overlays = 0;
    float overlayTime = 0;
    float overlayView[16] = {};
    Framebuffer* overlayTarget = nullptr;
    VertexArrayObject* overlayArray = nullptr;
};

} // namespace

TEST_F(DeferredSceneGLTest, RenderTakesTheFirstCameraAndEndsWithTheOverlayOnTheLightTarget)
{
    Ref<OverlayScene> scene = new OverlayScene();
    ASSERT_TRUE(scene->initiate());
    Ref<Camera> first = scene->camera;
    // With the camera cleared, render must produce no frame and never call the overlay.
    scene->camera = nullptr;
    scene->render(device.get(), 3.0f, 0.016f);
    EXPECT_EQ(scene->overlays, 0) << "no camera: no frame";

    // The camera comes back only through the list, so the check that follows shows render taking
    // the first entry.
    scene->cameras = {first, new Camera(40.0f, 1.0f, 10.0f)};
    first->transform.flags = UsePosition;
    // A camera at z 4 puts -4 in element 11 of its view, which the check below relies on.
    first->transform.position[2] = 4.0f;
    // The device is reset and the scene updated before render so that the view reflects the new
    // position.
    device->resetDevice();
    scene->update(3.0f, 0.016f);
    scene->render(device.get(), 3.0f, 0.016f);
    EXPECT_EQ(scene->camera, first);
    EXPECT_EQ(scene->overlays, 1);
    EXPECT_EQ(scene->overlayTime, 3.0f);
    // The overlay is drawn onto the light accumulation target, not onto the default framebuffer.
    EXPECT_EQ(scene->overlayTarget, scene->lightAccumulation.get());
    EXPECT_EQ(scene->overlayArray, nullptr) << "the light pass leaves no vertex array bound";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(scene->overlayView[i], first->view[i]) << i;
    EXPECT_FLOAT_EQ(scene->overlayView[11], -4.0f);
    scene->terminate();
}

TEST(DeferredProgramsGLTest, EveryLightProgramBuildsOnTheOldestContext)
{
    // The settings' lowest GL version is 3.3: the light shaders stay within GLSL 330.
    GLTestContext gl(3, 3, 64, 64);
    REQUIRE_GL_CONTEXT(gl);
    ASSERT_TRUE(loadContent(HALCYON_DATA, 320, 180)) << gl.logText();
    for (const char* name : DeferredScene::lightProgramNames) {
        const std::string program = name;
        // A program is expected to load if it has no "_shadow" suffix or is one of the two shipped
        // shadow variants.
        const bool shipped = program.find("_shadow") == std::string::npos ||
                             program == "deferred/spotlight_shadow" ||
                             program == "deferred/projectivelight_shadow";
        EXPECT_EQ(programRegistry().find(program) != nullptr, shipped) << program;
    }
    EXPECT_TRUE(programRegistry().find("deferred/test_geometry"));
    EXPECT_FALSE(hasGLErrorLine(gl.logLines())) << gl.logText();
    // Compile and link logs, warnings included, name the shader file: none may appear.
    for (const std::string& line : gl.logLines())
        EXPECT_EQ(line.find("deferred/"), std::string::npos) << line;
    // This test has no fixture, so it clears the registries itself.
    clearRegistries();
}
