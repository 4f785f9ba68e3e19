// A robot as its scene file builds it: the items under a root item become nodes linked like the
// items, each with its keyed animation, so rotating a joint turns everything hung below it.
// Object layers draw their range of the robot's mesh and are what the voxel capture turns into
// cubes; nulls named "...Emitter..." are where tentacles and trails leave the body. The robot
// part walks one robot this way, the tech part three.
#pragma once

#include "rend/Mesh.h"
#include "scene/Material.h"
#include "scene/Model.h"
#include "scene/Node.h"

#include <string>
#include <utility>
#include <vector>

class LightwaveSceneLoader;
struct SceneItem;

struct RobotRig {
    Ref<Node> root;                    // the root item's node
    std::vector<Ref<Drawable>> parts;  // the object layers' drawables, in walk order
    std::vector<Ref<Node>> emitters;   // the "Emitter" nulls, in walk order
};

// Items deeper below the root than this are left out (with their subtrees): the scene's own
// walks follow depth on the stack, and no robot has more joints in a chain.
constexpr int32_t robotRigMaxDepth = 64;

// Walks the subtree of root (depth first, children in file order). Object layers whose layer
// the mesh lacks, and other kinds of item, become plain nodes that still carry their children.
// problems collects a line per layer skipped and per item left out too deep.
RobotRig buildRobotRig(const LightwaveSceneLoader& loader, const SceneItem& root, const Mesh& mesh,
                       std::vector<std::string>* problems = nullptr);

// The robot hung from the loader's item at index, added under material: a model node over the
// mesh's vertex array on the material's program with the rig (walked as above) under it. False,
// with a line in problems, when there is no such item or no vertex array; problems also gets the
// walk's own lines.
bool addRobot(Material& material, Mesh& mesh, const LightwaveSceneLoader& loader, int32_t index,
              RobotRig& rig, Ref<VAOModel>& model, std::vector<std::string>& problems);

// The robots' materials by (sampler, texture): plain grey plates the scene's lights model, under
// "qlx/geometry_dot3"; pale ribbons whose edges and tips glow, under "qlx/flagellum".
const std::vector<std::pair<std::string, std::string>>& robotTextures();
const std::vector<std::pair<std::string, std::string>>& ribbonTextures();
