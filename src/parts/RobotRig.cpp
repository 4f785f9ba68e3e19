// buildRobotRig: the item tree of a robot turned into nodes, parts and emitters.
#include "parts/RobotRig.h"

#include "rend/VertexArrayObject.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

namespace {

// Layers are numbered from 1: layer 1 draws bins[0]. A layer of 0, or one past the bin count (say
// 3 with 2 bins), adds a problem line and falls through to a plain group.
Ref<Node> nodeFor(const SceneItem& item, const Mesh& mesh, RobotRig& rig,
                  std::vector<std::string>* problems)
{
    if (item.itemKind == ItemObjectLayer) {
        if (item.layer >= 1 && size_t(item.layer) <= mesh.bins.size()) {
            Ref<SubModel> part = new SubModel(mesh.bins[size_t(item.layer - 1)]);
            rig.parts.push_back(part);
            return part;
        }
        if (problems)
            problems->push_back("the robot item " + item.name + " names layer "
                                + std::to_string(item.layer) + ", which its mesh does not have");
    }
    Ref<Node> node = new Group();
    // Only null objects can be emitters; an object layer whose name contains "Emitter" never is.
    if (item.itemKind == ItemNullObject && item.name.find("Emitter") != std::string::npos)
        rig.emitters.push_back(node);
    return node;
}

} // namespace

// An explicit stack replaces recursion. The root has depth 0, and an item deeper than
// robotRigMaxDepth is dropped before its children are pushed, so its whole subtree goes with it.
RobotRig buildRobotRig(const LightwaveSceneLoader& loader, const SceneItem& root, const Mesh& mesh,
                       std::vector<std::string>* problems)
{
    struct Pending {
        const SceneItem* item;
        // Raw pointers are enough, since each node is already held by its parent through addChild
        // or by rig.root before its children are popped.
        Node* parent; // null for the root
        int32_t depth;
    };
    RobotRig rig;
    // Pushed last child first, so children come off in file order.
    std::vector<Pending> pending = {{&root, nullptr, 0}};
    // Cleared for each item but never freed, so its capacity carries over from item to item.
    std::vector<const SceneItem*> children;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const SceneItem& item = *next.item;
        if (next.depth > robotRigMaxDepth) {
            if (problems)
                problems->push_back("the robot item " + item.name + " hangs more than "
                                    + std::to_string(robotRigMaxDepth)
                                    + " items below the root: left out");
            continue;
        }
        Ref<Node> node = nodeFor(item, mesh, rig, problems);
        // The item's transform and keys go onto the node before it is linked under its parent.
        loader.applyItem(node.get(), item, true);
        if (next.parent)
            addChild(next.parent, node.get(), true);
        else
            rig.root = node;
        children.clear();
        for (const SceneItem* child = item.firstChildItem; child; child = child->nextSiblingItem)
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, node.get(), next.depth + 1});
    }
    return rig;
}

// rig and model are assigned only after the index and vertex-array checks pass. An index of -1, or
// one at or past the item count, is reported and returns false.
bool addRobot(Material& material, Mesh& mesh, const LightwaveSceneLoader& loader, int32_t index,
              RobotRig& rig, Ref<VAOModel>& model, std::vector<std::string>& problems)
{
    const std::vector<SceneItem>& items = loader.getItems();
    if (index < 0 || items.size() <= size_t(index)) {
        problems.push_back("the scene has no item " + std::to_string(index)
                           + " to hang a robot from");
        return false;
    }
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        material.program.get(), mesh.vertexBuffer.get(), mesh.indexBuffer.get());
    if (!array) {
        problems.push_back("unable to build a robot's vertex array");
        return false;
    }
    // The walk appends its own layer and depth lines to the same problems list.
    rig = buildRobotRig(loader, items[size_t(index)], mesh, &problems);
    model = new VAOModel(array.get());
    // The robot hangs as material, then its vertex-array model, then the rig's root node.
    addChild(&material, model.get(), true);
    addChild(model.get(), rig.root.get(), true);
    return true;
}

// Each pair is (sampler, texture name).
const std::vector<std::pair<std::string, std::string>>& robotTextures()
{
    // No glow of their own: with some the plates light themselves evenly and read flat.
    static const std::vector<std::pair<std::string, std::string>> textures = {
        {"diffuse", "gray"}, {"specular", "white"},  {"emissive", "black"},
        {"bump", "default-dot3"}, {"detail", "gray"}, {"detailbump", "default-dot3"}};
    return textures;
}

const std::vector<std::pair<std::string, std::string>>& ribbonTextures()
{
    static const std::vector<std::pair<std::string, std::string>> textures = {
        {"diffuse", "white"}, {"specular", "white"}, {"emissive", "gray"}, {"bump", "default-dot3"}};
    return textures;
}
