// Reads the demo description ("data/demo.xml"): the song, the render targets and framebuffers,
// the programs with their sampler settings, the image textures and the meshes. Every object is
// created through the render layer and filed in its registry by name; the loading screen is
// redrawn after each one. The first error stops loading with one log line.
#pragma once

#include "core/Object.h"
#include "runtime/Song.h"

#include <functional>
#include <string>

class SoundDevice;

struct ContentContext {
    int32_t screenWidth = 0;        // the configured screen size, for "screen" sizes
    int32_t screenHeight = 0;
    float wantedAnisotropy = 0.0f;  // clamped to what the driver offers
    float maxAnisotropy = 0.0f;
    bool nvidiaSamplers = false;    // sampler descriptions become sampler objects only then
    SoundDevice* soundDevice = nullptr;
    std::string dataDirectory = "data/";
    // Called after every object is filed, with the new progress in 0..1.
    std::function<void(float progress)> progress;
};

// What the song element says about playback; lands in the demo runtime.
struct SongSettings {
    Ref<Song> song;
    float start = 0.0f;   // beats
    float stop = -1.0f;   // beats
    bool looping = false;
};

// True, and every object filed, when the whole description loads. On false the log holds the
// reason; objects filed before the failure stay in their registries.
bool loadContentFromXML(const std::string& path, const ContentContext& context, SongSettings& song);

// "true", "yes", "1" / "false", "no", "0", any case; anything else answers fallback.
bool parseBoolean(const char* text, bool fallback);
