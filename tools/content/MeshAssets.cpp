// The mesh table: file name, the texture set of every draw range (the scenes' material tables,
// in range order) and the entry point that builds it. The tests check every built mesh against
// this table, so a range added or dropped in a builder cannot slip through.
#include "IntroMeshes.h"
#include "TownMeshes.h"

const std::vector<MeshAsset>& meshAssets()
{
    static const std::vector<MeshAsset> assets = {
        {"scene",
         {"gy008", "medieval19", "medieval19", "medieval21", "medieval22", "con006"},
         scene},
        {"building1",
         {"gy008", "con006", "con006", "medieval19", "medieval16", "windows", "medieval16"},
         building1},
        {"building2", {"gy008", "medieval19", "medieval16", "windows"}, building2},
        {"building3", {"medieval19", "medieval16", "windows"}, building3},
        {"building4", {"gy008", "medieval19", "medieval16", "windows"}, building4},
        {"skyline", {"skyline"}, skyline},
        {"cubes", {"crate"}, cubes},
        // The intro's props; the screens' third range shows the credits picture.
        {"screens", {"con006", "con006", "credits"}, screens},
        {"pinne", {"con006"}, pinne},
    };
    return assets;
}
