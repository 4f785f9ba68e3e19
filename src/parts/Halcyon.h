// Halcyon, the production: its start-up settings and, in time, its five parts on the timeline.
#pragma once

#include "DemoApplication.h"

class Halcyon : public DemoApplication {
public:
    bool setup() override;
    bool createParts() override;

    // The presets the demo starts with before the viewer changes them.
    static ApplicationSettings presets();
};
