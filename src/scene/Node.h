// The scene graph's node: a transform record, counting links to parent, next sibling and first
// child, the controllers that animate it, and what drawing tests (enabled, layer mask).
// Parent and child links keep each other alive; unlinkTree breaks the cycles (Scene calls it).
#pragma once

#include "core/Object.h"

#include <string>
#include <vector>

class Controller;
class Device;
class StateSet;

enum TransformFlags : uint32_t {
    UsePosition = 0x01,
    UseRotation = 0x02,
    UseScale = 0x04,
    UsePivot = 0x08,
    LocalCached = 0x10,   // the local matrix is never recomputed again
    WorldCached = 0x20,   // the world matrix is never recomputed again
    Animated = 0x40,      // driven by a controller: never cached
};

struct Transform {
    uint32_t flags = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0}; // radians
    float scale[3] = {1, 1, 1};
    float pivot[3] = {0, 0, 0};
    float localMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float worldPosition[3] = {0, 0, 0};
    float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Rebuilds localMatrix from the fields the flags select. Flags 0 or a cached local matrix
    // leave it as it is, so code may write it directly.
    void updateLocalMatrix();
};

enum NodeKind : int32_t {
    KindGroup = 0x101,
    KindState = 0x103,
    KindCamera = 0x200,
    KindDrawable = 0x400,
    KindLight = 0x800, // the low byte is the light kind
};

class Node : public Object {
public:
    explicit Node(int32_t kind);
    ~Node() override;

    virtual void beginUpdate(float) {}
    // Controllers, local matrix, localTransformUpdated, then the world matrix from the parent's.
    virtual void update(float time);
    virtual void localTransformUpdated(float) {}

    void addController(Controller* controller);
    // World matrix and position from the parent's world matrix and the local matrix.
    void updateWorldMatrix();

    bool isLight() const { return (kind & KindLight) != 0; }
    bool isDrawable() const { return (kind & KindDrawable) != 0; }

    Transform transform;
    Ref<Node> parent;
    Ref<Node> nextSibling;
    Ref<Node> firstChild;
    std::vector<Ref<Controller>> controllers;
    int32_t kind;
    std::string name;
    bool enabled = true;
    uint32_t layerMask = 0;
};

// node joins the sibling chain that begins at first and takes first's parent. With append and
// first followed by siblings, node goes after the last one; otherwise node (with its own
// chain) goes right after first, and first's former next sibling follows the chain's end.
void addSibling(Node* first, Node* node, bool append);
// child becomes the first child. A former first child (with its chain) moves under child, as
// first child of child's deepest first-child descendant.
void setFirstChild(Node* parent, Node* child);
// With children: addSibling on the first child (so without append the child lands second).
// Without: setFirstChild.
void addChild(Node* parent, Node* child, bool append);
// Cuts every link of the root first, its next siblings and all their descendants. Parents and
// children hold each other, so a tree dropped without this is never freed: a scene calls it on
// its root, and whoever builds nodes outside a scene calls it when letting them go.
void unlinkTree(Node* first);

class Group : public Node {
public:
    Group() : Node(KindGroup) {}
};

class Drawable : public Node {
public:
    explicit Drawable(int32_t kind = KindDrawable) : Node(kind) {}
    virtual void draw(Device* device, float time) = 0;
};

class State : public Node {
public:
    State() : Node(KindState) {}
    virtual void apply(StateSet* stateSet) = 0;
    virtual void restore(StateSet* stateSet) = 0;
};
