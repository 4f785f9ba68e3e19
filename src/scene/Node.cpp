// Node: transforms, the update order, and the link operations that scene files and parts build
// trees with. The link operations keep their odd placements on purpose: scene files and the
// parts' set-up code were written against them.
#include "scene/Node.h"

#include "core/Matrix.h"
#include "scene/Controller.h"

#include <vector>

namespace {

void rotationMatrix(const float* rotation, float* out)
{
    float ry[16], rx[16], rz[16], yx[16];
    mat4RotationY(rotation[0], ry);
    mat4RotationX(rotation[1], rx);
    mat4RotationZ(rotation[2], rz);
    mat4Multiply(ry, rx, yx);
    mat4Multiply(yx, rz, out);
}

void setTranslation(float* m, const float* position)
{
    m[3] = position[0];
    m[7] = position[1];
    m[11] = position[2];
}

} // namespace

void Transform::updateLocalMatrix()
{
    if (flags == 0 || (flags & LocalCached))
        return;
    float r[16], s[16];
    switch (flags & 0x0F) {
    case 1:
        mat4Translation(position[0], position[1], position[2], localMatrix);
        break;
    case 2:
        rotationMatrix(rotation, localMatrix);
        break;
    case 3:
        rotationMatrix(rotation, localMatrix);
        setTranslation(localMatrix, position);
        break;
    case 4:
        mat4Scale(scale[0], scale[1], scale[2], localMatrix);
        break;
    case 5:
        mat4Scale(scale[0], scale[1], scale[2], localMatrix);
        setTranslation(localMatrix, position);
        break;
    case 7:
        rotationMatrix(rotation, r);
        mat4Scale(scale[0], scale[1], scale[2], s);
        mat4Multiply(r, s, localMatrix);
        setTranslation(localMatrix, position);
        break;
    default: {
        // Every combination with the pivot, and rotation with scale but no position:
        // T(position)·R·S·T(-pivot), with whatever position holds.
        float t[16], tp[16], rs[16], trs[16];
        rotationMatrix(rotation, r);
        mat4Scale(scale[0], scale[1], scale[2], s);
        mat4Translation(position[0], position[1], position[2], t);
        mat4Translation(-pivot[0], -pivot[1], -pivot[2], tp);
        mat4Multiply(r, s, rs);
        mat4Multiply(t, rs, trs);
        mat4Multiply(trs, tp, localMatrix);
        break;
    }
    }
}

Node::Node(int32_t kind) : kind(kind) {}

Node::~Node() = default;

void Node::update(float time)
{
    beginUpdate(time);
    for (const Ref<Controller>& controller : controllers)
        controller->update(this, time);
    transform.updateLocalMatrix();
    localTransformUpdated(time);
    if (!(transform.flags & WorldCached))
        updateWorldMatrix();
}

void Node::updateWorldMatrix()
{
    // The parent's world matrix is taken as it stands: parents come first only because of the
    // traversal order.
    if (parent)
        mat4Multiply(parent->transform.worldMatrix, transform.localMatrix, transform.worldMatrix);
    else
        mat4Copy(transform.localMatrix, transform.worldMatrix);
    const float origin[3] = {0, 0, 0};
    mat4TransformPoint(transform.worldMatrix, origin, transform.worldPosition);
}

void Node::addController(Controller* controller)
{
    controllers.emplace_back(controller);
}

void addSibling(Node* first, Node* node, bool append)
{
    Ref<Node> keep = node; // node may be held only by the links we rewrite
    node->parent = first->parent;
    if (append && first->nextSibling) {
        Node* last = first;
        while (last->nextSibling)
            last = last->nextSibling.get();
        last->nextSibling = node;
        return;
    }
    Node* end = node;
    for (Node* n = node; n; n = n->nextSibling.get()) {
        n->parent = first->parent;
        end = n;
    }
    end->nextSibling = first->nextSibling;
    first->nextSibling = node;
}

void setFirstChild(Node* parent, Node* child)
{
    Ref<Node> keep = child;
    child->parent = parent;
    Ref<Node> former = parent->firstChild;
    if (former && former != child) {
        Node* deepest = child;
        while (deepest->firstChild)
            deepest = deepest->firstChild.get();
        deepest->firstChild = former;
        former->parent = deepest;
    }
    parent->firstChild = child;
}

void addChild(Node* parent, Node* child, bool append)
{
    if (parent->firstChild)
        addSibling(parent->firstChild.get(), child, append);
    else
        setFirstChild(parent, child);
}

void unlinkTree(Node* first)
{
    // Every node is held here while the links go: some are kept alive only by the links cut.
    std::vector<Ref<Node>> nodes;
    for (Node* node = first; node; node = node->nextSibling.get())
        nodes.emplace_back(node);
    for (size_t i = 0; i < nodes.size(); ++i)
        for (Node* child = nodes[i]->firstChild.get(); child; child = child->nextSibling.get())
            nodes.emplace_back(child);
    for (const Ref<Node>& node : nodes) {
        node->firstChild = nullptr;
        node->nextSibling = nullptr;
        node->parent = nullptr;
    }
}
