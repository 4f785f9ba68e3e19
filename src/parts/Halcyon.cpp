// Halcyon: presets and the timeline.
#include "parts/Halcyon.h"

#include "parts/GeneratedTextures.h"
#include "parts/PartTable.h"
#include "app/SetupDialog.h"
#include "core/Log.h"

#include <ode/ode.h>

// The defaults before the command line and the dialog: 1280 × 720 full screen with vsync, no
// multisampling and no anisotropy.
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
    // The presets, what the command line presets over them, then the viewer's choice.
    ApplicationSettings chosen = presets();
    launch.applyTo(chosen);
    Log* log = Log::instance();
    if (launch.showSetup) {
        // Cancel stops the demo. Unavailable goes on with whatever the presets and command line
        // gave.
        switch (runSetupDialog(chosen, displayModes(), dataDirectory + "setup/picture.png")) {
        case SetupOutcome::Run:
            break;
        case SetupOutcome::Cancel:
            log->writeLine("Setup cancelled: the demo does not start");
            return false;
        case SetupOutcome::Unavailable:
            log->writeLine("Setup dialog unavailable (GTK cannot open the display): running with the presets");
            break;
        }
    }
    settings = chosen;
    // A float copy of the integer setting.
    anisotropy = static_cast<float>(settings.anisotropy);
    log->printf("Settings: %d x %d, %s, vertical sync %s, %d x multisampling, %d x anisotropic filtering",
                settings.width, settings.height, settings.fullscreen ? "full screen" : "windowed",
                settings.vsync ? "on" : "off", settings.samples, settings.anisotropy);
    return true;
}

bool Halcyon::onInitiate()
{
    // ODE is opened before the base set-up and closed after the base teardown, so it spans the
    // life of every part.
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
