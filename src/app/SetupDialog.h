// The setup dialog on GTK 3: a SetupModel shown as the resolution list, three check boxes and
// two sliders beside the production's picture, run modally before any window of the demo
// exists. GTK is brought up without touching the process locale: the content readers parse
// "0.5" with the C locale's decimal point.
#pragma once

#include "app/SetupModel.h"

#include <string>
#include <vector>

enum class SetupOutcome {
    Run,         // the settings hold what the viewer chose
    Cancel,      // the settings are as they were
    Unavailable, // GTK could not open (no display): the settings are as they were
};

// GTK initialised once for the process, leaving the locale alone; false when it cannot open.
bool startDialogToolkit();

// The display modes SDL lists for the first display, asked before any window is created.
std::vector<SetupModel::Mode> displayModes();

// Shows the dialog on the settings with the display's modes; blocks until Run or Cancel (the
// Enter and Escape keys). The picture is an image file; when it cannot be read the dialog shows
// without it.
SetupOutcome runSetupDialog(ApplicationSettings& settings, const std::vector<SetupModel::Mode>& modes,
                            const std::string& picturePath);
