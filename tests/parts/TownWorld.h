// The town tests' content: every render target, the programs a town frame draws with (the
// deferred lights, the town's two, any extra the test names), the textures the town looks up
// (every texture set of its tables, the detail pair, "black", "skyline") with the light
// textures, and the town's meshes.
#pragma once

#include "parts/Town.h"
#include "support/TrimmedContent.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace townworld {

inline std::set<std::string> townTextures()
{
    std::set<std::string> names = {"detail02", "detail02-dot3", "black", "skyline", "pointlight",
                                   "cubemaps/viruslight"};
    for (const char* mesh : {"scene", "building1", "building2", "building3", "building4"})
        for (const std::string& set : townTextureSets(mesh))
            for (const char* suffix : {"-diff", "-spec", "-dot3"})
                names.insert(set + suffix);
    return names;
}

// extraPrograms and extraTextures join the kept names.
inline bool loadTownContent(const std::string& builtData, int width, int height,
                            const std::vector<std::string>& extraPrograms = {},
                            const std::vector<std::string>& extraTextures = {})
{
    std::set<std::string> textures = townTextures();
    textures.insert(extraTextures.begin(), extraTextures.end());
    const std::set<std::string> meshes = {"scene", "building1", "building2", "building3",
                                          "building4", "skyline"};
    return loadTrimmedContent(
        builtData, width, height,
        [&](const std::string& name) {
            return name.rfind("deferred/", 0) == 0 || name == "qlx/geometry_dot3"
                || name == "qlx/skyline"
                || std::find(extraPrograms.begin(), extraPrograms.end(), name)
                       != extraPrograms.end();
        },
        [&](const std::string& name) { return textures.count(name) > 0; },
        [&](const std::string& name) { return meshes.count(name) > 0; });
}

} // namespace townworld
