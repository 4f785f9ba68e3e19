// The demo player on top of the application shell: owns the frame loop's hooks. Escape ends the
// demo on key release. Concrete demos supply createParts (and may override setup and
// createResources).
#pragma once

#include "ApplicationAdapter.h"

class DemoApplication : public ApplicationAdapter {
public:
    DemoApplication();

    bool setup() override;
    bool onInitiate() override;
    void onTerminate() override;
    void onUpdate() override;
    void onKeyUp(int key, int repeat) override;
    void onResize(int width, int height) override;

    virtual bool createResources();
    virtual bool createParts() = 0;

    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }

protected:
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    float anisotropy = 0.0f;    // wanted anisotropic filtering level
};
