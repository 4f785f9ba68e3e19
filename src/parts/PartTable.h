// The demo's parts in song order: one row each, the only list of them. Halcyon's timeline is
// built from it, and the shared part tests walk it (cache written back byte for byte, damaged
// files refused by name, no allocation per frame, no NaN in any target). A new part adds a row.
#pragma once

#include "parts/DemoScene.h"

#include <string>
#include <vector>

struct PartRow {
    const char* name;      // on the timeline and in messages ("Intro")
    const char* sceneName; // its files: "data/scenes/<sceneName>.lwz" and "data/<sceneName>.dat"
    DemoScene* (*create)();
    float start; // beats, inclusive
    float end;   // beats, exclusive

    std::string sceneFile() const { return DemoScene::sceneFile(sceneName); }
    std::string cacheFile() const { return DemoScene::cacheFile(sceneName); }
};

const std::vector<PartRow>& partTable();
