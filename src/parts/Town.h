// The town every scene stands in: the "scene" mesh, copies of the four building kinds where the
// scene file loads layer 1 of a "Building1".."Building4" object, and the skyline backdrop that
// follows the camera and is drawn after the lights. Builders only add nodes under the parent
// they are given; a missing program or mesh logs one line and adds nothing.
//
// Node layout of a town model: parent → one Material per sub-mesh (its texture set) → a VAOModel
// (the mesh's one vertex array, shared) → SubModels. The vertex array sits inside the material,
// not around it: binding a program disables the previous program's attribute arrays in whatever
// vertex array is bound, so a material entered inside a bound array would break it for good.
#pragma once

#include "scene/lwsc/LightwaveSceneLoader.h"
#include "scene/Material.h"
#include "rend/Mesh.h"
#include "scene/Model.h"
#include "scene/TextureSets.h" // townTextureSets: the texture set of every sub-mesh

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A building's place in the town: row-major, translation in the fourth column.
struct Placement {
    float matrix[16];
};

// The item's channels at time 0: R = Y(−heading)·X(−pitch)·Z(−bank) (the scene graph's
// rotations), the position in elements 3, 7 and 11. Channels the file left out count as 0.
void placementMatrix(const SceneItem& item, float* out);

// One placement for every item whose source text contains name and whose layer is 1, in item
// order. "Building1" also matches "Building12.lwo": the test is containment.
std::vector<Placement> collectPlacements(const std::string& name,
                                         const std::vector<SceneItem>& sceneItems);

// (sampler, texture)
using MaterialTexture = std::pair<std::string, std::string>;

// A G-buffer material on program with the textures by sampler, plus "detailParams" (2 floats,
// read live) when given, "uvwScale" (3 floats) and "time" (1 float) likewise. A texture the
// registry lacks is logged and its sampler left unbound.
Ref<Material> buildTexturedMaterial(Program* program, const std::vector<MaterialTexture>& textures,
                                    const float* detailParams = nullptr,
                                    const float* uvwScale = nullptr, const float* time = nullptr);

// A G-buffer material on program with the town's texture slots: "diffuse", "specular", "bump",
// "emissive" and the detail pair ("detail02", "detail02-dot3"), plus "detailParams" (2 floats,
// read live) when given, "uvwScale" (3 floats) and "time" (1 float) likewise. A texture the
// registry lacks is logged and its sampler left unbound.
Ref<Material> buildDetailMaterial(Program* program, const std::string& diffuse,
                                  const std::string& specular, const std::string& bump,
                                  const std::string& emissive, const float* detailParams = nullptr,
                                  const float* uvwScale = nullptr, const float* time = nullptr);

// Under parent, for each sub-mesh k that has a material: materials[k], then the mesh's vertex
// array (one, built on the first material's program), then one SubModel of sub-mesh k per
// placement, or one untransformed without placements. The materials must all be present.
void addMeshModels(Mesh& mesh, const std::vector<Ref<Material>>& materials, Node* parent,
                   const std::vector<Placement>* placements = nullptr);

// The "scene" mesh once, untransformed, one SubModel per sub-mesh. False (after a log line) when
// the program, the parent or the mesh is missing.
bool buildTown(Program* program, Node* parent);
// One copy of "building"k (k = 1..4) per placement: every sub-mesh's SubModel carries the
// placement as its local and world matrix (flags LocalCached | WorldCached). No placements
// build nothing and succeed.
bool buildBuildings(int32_t k, const std::vector<Placement>& placements, Program* program,
                    Node* parent);

// The skyline: a material on "qlx/skyline" (projCoeffs: 5 floats, viewport: 2, both read live
// every draw; the "skyline" texture; the depth of "backbuffer_depth" as "depth"), with transform
// flags Animated | UsePosition, over a model of the "skyline" mesh's first sub-mesh. Appended to
// parent when one is given. Keep it out of the tree the G-buffer pass draws: the overlay step
// draws it into the light target. Null (after a log line) when program or mesh is missing.
Ref<Material> buildSkyline(Node* parent, const float* projCoeffs, const float* viewport);
// Centres the skyline on position (the active camera's world position) and updates its subtree
// at time 0, so the backdrop never comes nearer.
void moveSkyline(Node* skyline, const float* position);
