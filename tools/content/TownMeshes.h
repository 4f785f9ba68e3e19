// The town's meshes, one entry point per asset, named like the asset. Each answers a finished
// MeshWriter (normals, tangents, texture coordinates, draw ranges in the order of the mesh's
// texture-set table). Units are metres, y up; the town's layout is in TownLayout.h.
#pragma once

#include "MeshWriter.h"

#include <string>
#include <vector>

namespace tools {

// Texture sets per draw range, in range order (the scenes' material tables). The skyline and
// the cubes have no set of their own: their entries name the texture their programs sample.
// A mesh the parts dissolve into voxel cubes names the finest grid they capture it at, in cells
// per metre of the mesh: generate() tessellates it so that no triangle gives more records than
// one capture invocation may emit there.
struct MeshAsset {
    const char* name;
    std::vector<std::string> textureSets;
    MeshWriter (*build)();
    float voxelCells = 0;

    MeshWriter generate() const;
};
const std::vector<MeshAsset>& meshAssets();
// The table's entry for a mesh name, null when there is none.
const MeshAsset* findMeshAsset(const std::string& name);

MeshWriter scene();     // ground, streets, square, town wall, the houses lining the streets
MeshWriter building1(); // guild hall: stone arcade, timber-framed hall, metal roof, bell turret
MeshWriter building2(); // tall merchant's house: stone ground storey, jettied timber storeys
MeshWriter building3(); // watch tower: stone shaft, timber belfry, stone spire
MeshWriter building4(); // gatehouse: stone passage with a timber upper storey
MeshWriter skyline();   // the backdrop ring: roofs, towers and spires 300 m away
MeshWriter cubes();     // a unit cube centred on the origin, for the voxel effects
MeshWriter voxelTower(); // the watch tower again, for the voxel test scene (tessellated)

} // namespace tools
