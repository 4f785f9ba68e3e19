// A node tree with its per-frame update and its drawing: state nodes wrap their subtrees,
// drawables get the standard object matrices their program declares. Destroying a scene breaks
// the tree's parent/child cycles so every node is freed.
#pragma once

#include "rend/StateSet.h"
#include "scene/Node.h"

class Scene : public Object {
public:
    Scene() = default;
    explicit Scene(Node* root) : root(root) {}
    ~Scene() override;

    // Depth first: a node, its children, then its next sibling.
    void update(float time);
    // node and everything below it (not its siblings), in the same order: for nodes a part keeps
    // outside the tree, or a branch it moves on its own.
    static void updateSubtree(Node* node, float time);
    // Caches the local matrix of every node that no controller drives, and the world matrix of
    // those whose ancestors are all cached too. Call once the tree is built.
    void cacheStaticTransforms();
    // layerMask 0 draws every enabled node.
    virtual void render(const float* viewMatrix, StateSet* stateSet, uint32_t layerMask);
    // One node and its subtree (not its siblings) with the view, state set and layer mask of
    // the last render: a part's overlay draws single effect nodes this way. Nothing before the
    // first render.
    void renderNode(Node* node);
    // The object matrices the bound program declares, from a model-view and a world matrix
    // (projection from the device): what a render sets before each drawable, for passes that
    // draw nodes themselves.
    static void setStandardMatrices(Device* device, const float* modelView, const float* world);

    Ref<Node> root;
    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float modelViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Ref<StateSet> stateSet;
    float time = 0.0f;
    uint32_t layerMask = 0;
    int32_t nodeCount = 0;
    int32_t cachedLocalCount = 0;
    int32_t cachedWorldCount = 0;

private:
    void renderChain(Node* first);
    void renderOne(Node* node);
    void setObjectMatrices(Device* device, Node* node);
};
