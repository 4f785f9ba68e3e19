// Halcyon: presets and the timeline.
#include "parts/Halcyon.h"

#include "parts/GeneratedTextures.h"
#include "parts/PartTable.h"

#include <ode/ode.h>

ApplicationSettings Halcyon::presets()
{
    ApplicationSettings preset;
    preset.title = "Orlem / Zarnith";
    preset.fullscreen = true;
    preset.vsync = true;
    preset.width = 1280;
    preset.height = 720;
    preset.samples = 1;
    preset.glVersion = 4;
    preset.sRGB = false;
    preset.anisotropy = 1;
    return preset;
}

bool Halcyon::setup()
{
    settings = presets();
    anisotropy = static_cast<float>(settings.anisotropy);
    return true;
}

bool Halcyon::onInitiate()
{
    dInitODE();
    return DemoApplication::onInitiate();
}

void Halcyon::onTerminate()
{
    DemoApplication::onTerminate();
    dCloseODE();
}

bool Halcyon::createResources()
{
    return createGeneratedTextures(dataDirectory);
}

bool Halcyon::createParts()
{
    // The demo ends where the last part does.
    for (const PartRow& row : partTable())
        addPart(row.name, row.start, row.create(), row.end);
    return true;
}
