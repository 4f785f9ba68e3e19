// The mesh table: file name, the texture set of every draw range (the scenes' material tables,
// in range order; the town's are the engine's own) and the entry point that builds it. The tests
// check every built mesh against this table, so a range added or dropped in a builder cannot
// slip through.
#include "ClockMeshes.h"
#include "IntroMeshes.h"
#include "RobotMeshes.h"
#include "TownMeshes.h"
#include "scene/TextureSets.h"

namespace tools {

const std::vector<MeshAsset>& meshAssets()
{
    static const std::vector<MeshAsset> assets = {
        // The town's meshes draw with the engine's own table (scene/TextureSets.h).
        {"scene", townTextureSets("scene"), scene},
        {"building1", townTextureSets("building1"), building1},
        {"building2", townTextureSets("building2"), building2},
        {"building3", townTextureSets("building3"), building3},
        {"building4", townTextureSets("building4"), building4},
        {"skyline", {"skyline"}, skyline},
        {"cubes", {"crate"}, cubes},
        // The intro's props; the screens' third range shows the credits picture.
        {"screens", {"con006", "con006", "credits"}, screens},
        {"pinne", {"con006"}, pinne},
        // The voxel test scene's source: the watch tower, captured down to quarter-metre cells.
        {"voxeltower", townTextureSets("building3"), voxelTower, 4.0f},
        // The clock part's tower: stone and timber, metal dial work, and last the stage and
        // spire it dissolves into cubes, down to fifth-of-a-metre cells (about 11 thousand).
        {"clock",
         {"medieval16", "medieval16", "medieval16", "con006", "con006", "con006", "con006",
          "medieval16"},
         clock,
         5.0f},
        // The robot part's creature: a range a rigid part, each in the frame of its joint, all
        // in the concrete sheet's metal, captured down to fifth-of-a-metre cells.
        {"zidova", std::vector<std::string>(zidovarig::LayerCount, "con006"), zidova,
         zidovarig::voxelCells},
    };
    return assets;
}

MeshWriter MeshAsset::generate() const
{
    MeshWriter mesh = build();
    if (voxelCells > 0)
        mesh.tessellateForVoxels(voxelCells);
    return mesh;
}

const MeshAsset* findMeshAsset(const std::string& name)
{
    for (const MeshAsset& asset : meshAssets())
        if (name == asset.name)
            return &asset;
    return nullptr;
}

} // namespace tools
