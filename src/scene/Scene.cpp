// Scene: update, static-transform caching, drawing, and the teardown that frees every node.
#include "scene/Scene.h"

#include "core/Log.h"
#include "core/Matrix.h"

namespace {

// Depth first: a node, its children, then its next sibling. Recursion follows depth only;
// sibling chains are walked in a loop.
template <class Visit>
void walk(Node* first, const Visit& visit)
{
    // Only children are reached by recursion and siblings are walked in this loop, so stack depth
    // grows with tree depth and not with how many siblings a node has.
    for (Node* node = first; node; node = node->nextSibling.get()) {
        visit(node);
        walk(node->firstChild.get(), visit);
    }
}

bool ancestorsCached(const Node* node)
{
    // Walks up from the parent and stops at the first ancestor whose world matrix is cached,
    // because that matrix already folds in everything above it; an ancestor without a cached local
    // matrix makes the answer false, and reaching past the root (a root node has no parent) makes
    // it true.
    for (const Node* a = node->parent.get(); a; a = a->parent.get()) {
        if (a->transform.flags & WorldCached)
            return true;
        if (!(a->transform.flags & LocalCached))
            return false;
    }
    return true;
}

} // namespace

Scene::~Scene()
{
    // The tree's parent/child links form cycles, so they are broken before root is dropped;
    // otherwise the nodes would keep each other alive.
    unlinkTree(root.get());
    root = nullptr;
    stateSet = nullptr;
}

void Scene::update(float updateTime)
{
    // Kept so renderOne can hand the same time to each drawable's draw.
    time = updateTime;
    walk(root.get(), [&](Node* node) { node->update(updateTime); });
}

void Scene::updateSubtree(Node* node, float updateTime)
{
    if (!node)
        return;
    node->update(updateTime);
    // The node is updated first and then only its children's chains, which is why this is not
    // walk(node): walk would also follow node's own siblings.
    walk(node->firstChild.get(), [&](Node* child) { child->update(updateTime); });
}

void Scene::cacheStaticTransforms()
{
    // Reset so each call reports only this pass.
    nodeCount = cachedLocalCount = cachedWorldCount = 0;
    walk(root.get(), [&](Node* node) {
        ++nodeCount;
        Transform& t = node->transform;
        // A node a controller drives may move whatever its flags say (a controller that copies
        // another node's matrices sets its own): neither it nor what hangs under it is frozen.
        if ((t.flags & Animated) || !node->controllers.empty())
            return;
        t.updateLocalMatrix();
        t.flags |= LocalCached;
        ++cachedLocalCount;
        // Because walk visits a parent before its children, any parent already marked WorldCached
        // got its world matrix earlier in this pass, so updateWorldMatrix can build on it.
        if (ancestorsCached(node)) {
            node->updateWorldMatrix();
            t.flags |= WorldCached;
            ++cachedWorldCount;
        }
    });
    Log* log = Log::instance();
    log->printf("Scene node count : %d ", nodeCount);
    log->printf("Cached node transforms - local:%d world:%d", cachedLocalCount, cachedWorldCount);
}

void Scene::render(const float* view, StateSet* states, uint32_t mask)
{
    Device* device = states->device.get();
    float inverse[16], normal[9];
    mat4Inverse(view, inverse);
    mat4UpperLeft3(view, normal);
    // The device's view matrices are written directly; the 3×3 table is indexed relative to
    // NormalMatrix.
    std::copy(view, view + 16, device->matrices4[ViewMatrix]);
    std::copy(inverse, inverse + 16, device->matrices4[ViewMatrixInverse]);
    std::copy(normal, normal + 9, device->matrices3[ViewNormalMatrix - NormalMatrix]);

    // Stored so renderNode can later draw with this render's mask, view and state set.
    layerMask = mask;
    mat4Copy(view, viewMatrix);
    stateSet = states;
    renderChain(root.get());
}

void Scene::renderChain(Node* first)
{
    for (Node* node = first; node; node = node->nextSibling.get())
        renderOne(node);
}

void Scene::renderNode(Node* node)
{
    // stateSet stays null until the first render, so nothing is drawn before then.
    if (node && stateSet)
        renderOne(node);
}

void Scene::renderOne(Node* node)
{
    // With a scene mask of 0b0100, a node with mask 0b0011 returns here, and its whole subtree is
    // skipped with it.
    if (!node->enabled || (layerMask != 0 && !(node->layerMask & layerMask)))
        return;
    const bool isState = node->kind == KindState;
    if (isState) {
        static_cast<State*>(node)->apply(stateSet.get());
    } else if (node->isDrawable()) {
        Device* device = stateSet->device.get();
        setObjectMatrices(device, node);
        static_cast<Drawable*>(node)->draw(device, time);
    }
    // A state node's apply and restore bracket its children, so its effect covers that subtree
    // only and not its siblings.
    renderChain(node->firstChild.get());
    if (isState)
        static_cast<State*>(node)->restore(stateSet.get());
}

// Only the matrices the bound program declares are computed and sent.
void Scene::setObjectMatrices(Device* device, Node* node)
{
    const float* world = node->transform.worldMatrix;
    mat4Multiply(viewMatrix, world, modelViewMatrix);
    setStandardMatrices(device, modelViewMatrix, world);
}

void Scene::setStandardMatrices(Device* device, const float* modelViewMatrix, const float* world)
{
    // With no bound program the bits are 0 and no matrix is sent.
    const uint32_t bits = device->currentProgram ? device->currentProgram->standardUniformBits : 0;
    auto wants = [bits](int32_t index) { return (bits & (1u << index)) != 0; };

    float m4[16], mvp[16], m3[9], normalMatrix[9];
    if (wants(ModelViewMatrix))
        device->setMatrix4(modelViewMatrix, ModelViewMatrix);
    if (wants(ModelViewMatrixInverse)) {
        mat4Inverse(modelViewMatrix, m4);
        device->setMatrix4(m4, ModelViewMatrixInverse);
    }
    // The model-view-projection matrix is computed once and shared by the matrix and its inverse.
    if (wants(ModelViewProjectionMatrix) || wants(ModelViewProjectionMatrixInverse)) {
        mat4Multiply(device->matrices4[ProjectionMatrix], modelViewMatrix, mvp);
        if (wants(ModelViewProjectionMatrix))
            device->setMatrix4(mvp, ModelViewProjectionMatrix);
        if (wants(ModelViewProjectionMatrixInverse)) {
            mat4Inverse(mvp, m4);
            device->setMatrix4(m4, ModelViewProjectionMatrixInverse);
        }
    }
    // The normal matrix is the transpose of the inverse of the model-view's upper-left 3×3.
    if (wants(NormalMatrix) || wants(NormalMatrixInverse)) {
        mat4UpperLeft3(modelViewMatrix, m3);
        float inverse3[9];
        mat3Inverse(m3, inverse3);
        mat3Transpose(inverse3, normalMatrix);
        if (wants(NormalMatrix))
            device->setMatrix3(normalMatrix, NormalMatrix);
        if (wants(NormalMatrixInverse)) {
            // m3 is free to reuse here, since its contents were already folded into normalMatrix.
            mat3Inverse(normalMatrix, m3);
            device->setMatrix3(m3, NormalMatrixInverse);
        }
    }
    if (wants(WorldMatrix))
        device->setMatrix4(world, WorldMatrix);
    if (wants(WorldNormalMatrix)) {
        mat4UpperLeft3(world, m3);
        device->setMatrix3(m3, WorldNormalMatrix);
    }
}
