// The set naming and the town's table (see TextureSets.h).
#include "scene/TextureSets.h"

#include <map>

namespace textureSet {
// The set name gets a suffix, so "gy008" becomes "gy008-diff".
std::string diffuse(const std::string& set) { return set + "-diff"; }
std::string specular(const std::string& set) { return set + "-spec"; }
std::string bump(const std::string& set) { return set + "-dot3"; }
} // namespace textureSet

const std::vector<std::string>& townTextureSets(const std::string& meshName)
{
    // The map is built once, on the first call. Each vector lists one entry per sub-mesh in
    // sub-mesh order, so a repeated name (two "medieval19" in "scene") means two sub-meshes share
    // that set.
    static const std::map<std::string, std::vector<std::string>> tables = {
        {"scene", {"gy008", "medieval19", "medieval19", "medieval21", "medieval22", "con006"}},
        {"building1",
         {"gy008", "con006", "con006", "medieval19", "medieval16", "windows", "medieval16"}},
        {"building2", {"gy008", "medieval19", "medieval16", "windows"}},
        {"building3", {"medieval19", "medieval16", "windows"}},
        {"building4", {"gy008", "medieval19", "medieval16", "windows"}},
    };
    // A static empty vector lets an unknown name still get a reference that stays valid after the
    // call.
    static const std::vector<std::string> none;
    auto it = tables.find(meshName);
    return it == tables.end() ? none : it->second;
}
