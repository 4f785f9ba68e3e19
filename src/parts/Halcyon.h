// Halcyon, the production: its start-up settings, the textures it generates for its scenes and,
// in time, its five parts on the timeline.
#pragma once

#include "runtime/DemoApplication.h"

class Halcyon : public DemoApplication {
public:
    bool setup() override;
    // The physics library lives from the start of loading to the end of the demo.
    bool onInitiate() override;
    void onTerminate() override;
    bool createResources() override;
    bool createParts() override;

    // The presets the demo starts with before the viewer changes them.
    static ApplicationSettings presets();
};
