// A GL world for the post-processing tests: the built content set's post programs, the render
// targets the blit engine names (at a test size), and a small scene the test computes on the CPU
// and uploads as the lit image, depth and view normals, so every pass has known input.
#pragma once

#include "Registries.h"
#include "post/BlitEngine.h"
#include "rend/Device.h"
#include "rend/Texture2D.h"
#include "support/GLTestContext.h"

#include <array>
#include <string>
#include <vector>

struct PostWorld {
    static const int width = 256;
    static const int height = 144;
    static constexpr float nearPlane = 0.5f;
    static constexpr float farPlane = 100.0f;

    PostWorld();
    ~PostWorld();

    // Builds every "post/..." program from the built content set; false (with the log) if any
    // fails.
    bool buildPrograms();
    // Targets, lookup textures and the scene images, all filed in the registries.
    void createTargets();
    void uploadScene();
    // Hands the camera to the engine the way the deferred scene does each frame.
    void setCamera(BlitEngine& engine, float cameraShiftX = 0.0f);

    // The back buffer as RGBA8 rows, bottom row first.
    std::vector<uint8_t> readBackbuffer();
    // A float target's texels, RGBA.
    std::vector<float> readTexture(const std::string& name);
    void writePNG(const std::string& name, const std::vector<uint8_t>& rgba);

    // The scene's pixel classes, for checks: sky, lamp, the floor in the open, the crease
    // where the box meets the floor.
    std::array<int, 2> lampPixel, openFloorPixel, creasePixel, skyPixel;

    GLTestContext gl{4, 3, width, height};
    Ref<Device> device;
    float projection[16], projectionInverse[16], view[16];
};

// True when a GL error line is in the log.
bool hasGLErrorLine(const std::string& log);
