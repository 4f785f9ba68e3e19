// A GL world for the post-processing tests: the built content set's post programs, the render
// targets the blit engine names (at a test size), and a small scene the test computes on the CPU
// and uploads as the lit image, depth and view normals, so every pass has known input.
#pragma once

#include "rend/Registries.h"
#include "deferred/DeferredScene.h"
#include "post/BlitEngine.h"
#include "post/PostLook.h"
#include "rend/Device.h"
#include "rend/Texture2D.h"
#include "support/GLTestContext.h"

#include <array>
#include <string>
#include <vector>

// Pieces shared by the post tests' worlds; all need a current context.
namespace postworld {
// Builds every "post/..." program from the built content set; false (and a test failure with the
// log) if any fails.
bool buildPrograms(const GLTestContext& gl);
// "random_normals", "noise", "color_map" (the built images) and "hos_gradient" (the built ramp).
void createLookups();
// A part's frame path once its content is loaded and its graph built: the post programs and
// lookups, the scene initiated, and a blit engine at the frame size in the scene's hands.
bool preparePartFrame(const GLTestContext& gl, DeferredScene& scene, int width, int height);
// The back buffer as RGBA8 rows, bottom row first.
std::vector<uint8_t> readBackbuffer(int width, int height);
// A 2D texture's texels as float RGBA.
std::vector<float> readTexture(const std::string& name);
// Into a directory of the build ("post-frames" unless named); rows bottom first.
void writePNG(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
              const std::string& directory = "post-frames");
float luminance(const std::vector<uint8_t>& rgba, int width, std::array<int, 2> pixel);
// The SSAO factor ("ssao_buffer" over "light_accumulation") as a grey picture: white where
// nothing occludes, dark where SSAO found geometry.
void writeOcclusionPNG(const std::string& name, int width, int height);

} // namespace postworld

struct PostWorld {
    static const int width = 256;
    static const int height = 144;
    static constexpr float nearPlane = 0.5f;
    static constexpr float farPlane = 100.0f;

    PostWorld();
    ~PostWorld();

    // Targets and lookup textures, filed in the registries.
    void createTargets();
    void uploadScene();
    // Hands the camera to the engine the way the deferred scene does each frame.
    void setCamera(BlitEngine& engine, float cameraShiftX = 0.0f);


    // The scene's pixel classes, for checks: sky, lamp, the floor in the open, the crease
    // where the box meets the floor.
    std::array<int, 2> lampPixel, openFloorPixel, creasePixel, skyPixel;

    GLTestContext gl{4, 3, width, height};
    Ref<Device> device;
    float projection[16], projectionInverse[16], view[16];
};

// True when a GL error line is in the log.
bool hasGLErrorLine(const std::string& log);
