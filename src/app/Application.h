// The root of the application chain: owns the settings record and the log's lifetime.
// Construction opens "log.txt" (truncating it); destruction closes it. Subclasses add the
// window and context (ApplicationSDL), the demo runtime (DemoApplication) and the production.
#pragma once

#include <cstdint>
#include <string>

struct ApplicationSettings {
    std::string title;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t colorBits = 32;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    int32_t samples = 1;        // greater than 1 enables multisampling
    bool fullscreen = false;    // cleared when the display mode cannot be set
    bool vsync = false;
    bool showCursor = false;
    bool alwaysOnTop = true;    // windowed mode only
    int32_t glVersion = 0;      // 0 = 3.3, 1 = 4.0, 2 = 4.1, 3 = 4.2, 4 = 4.3
    bool sRGB = false;
    int32_t anisotropy = 0;
};

// What a launch presets over the production's own settings. A program that passes none (the
// harness, the tools, the tests) never shows the setup dialog.
struct LaunchOptions {
    bool showSetup = false;
    int8_t fullscreen = -1;     // -1 keeps the preset, 0 windowed, 1 full screen
    int8_t vsync = -1;          // likewise
    int32_t width = 0, height = 0;      // 0: the preset size
    int32_t samples = 0, anisotropy = 0; // 0: the preset level

    void applyTo(ApplicationSettings& settings) const;
};

// The requested major.minor of a glVersion setting; anything out of range asks for 3.3.
void glVersionNumbers(int32_t glVersion, int& major, int& minor);

class Application {
public:
    Application();
    virtual ~Application();

    virtual bool run() = 0;
    virtual bool initiate() = 0;
    virtual void terminate() = 0;
    virtual bool processMessages() = 0;
    virtual void swapBuffers() = 0;
    virtual void quit() = 0;

    const ApplicationSettings& getSettings() const { return settings; }
    // What the command line presets; set before run.
    void setLaunchOptions(const LaunchOptions& options) { launch = options; }

protected:
    ApplicationSettings settings;
    LaunchOptions launch;
};
