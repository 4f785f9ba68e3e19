// The content tests' shared helpers (ContentShots.h).
#include "ContentShots.h"

#include "MeshWriter.h"
#include "RobotMeshes.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Envelope.h"
#include "scene/Node.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

std::unique_ptr<tools::TownHeights> builtTownHeights()
{
    RAWMeshLoader meshes;
    const Ref<SoftwareMesh> mesh
        = meshes.loadSoftware(std::string(CONTENT_DATA) + "/models/scene.rmzh");
    if (!mesh)
        return nullptr;
    tools::MeshWriter world;
    for (const SoftwareVertex& v : mesh->vertices) {
        tools::MeshVertex w;
        std::copy(v.position, v.position + 3, w.position);
        world.addVertex(w);
    }
    for (const SoftwareTriangle& t : mesh->triangles)
        world.addTriangle(t.indices[0], t.indices[1], t.indices[2]);
    return std::make_unique<tools::TownHeights>(world);
}

::testing::AssertionResult cutsLandOnTheirBeats(const Envelope& select, float firstBeat,
                                                const std::vector<float>& cuts)
{
    // The camera number is the floor of the envelope's value, so 2.7 picks camera 2; it is not
    // clamped here, unlike ShotWalk::at, so a value outside the camera range shows up as a wrong
    // number instead of being pulled to the nearest camera.
    auto camera = [&select](float beat) { return int(std::floor(select.evaluate(beat))); };
    if (camera(firstBeat) != 0)
        return ::testing::AssertionFailure() << "camera " << camera(firstBeat) << " at the start";
    // Only the two sides of each cut are sampled, 0.01 beats before and on the beat: with cuts
    // {16, 32}, beat 15.99 must give 0, 16 give 1, 31.99 give 1 and 32 give 2; the stretch between
    // cuts is not checked.
    for (size_t k = 0; k < cuts.size(); ++k)
        if (camera(cuts[k] - 0.01f) != int(k) || camera(cuts[k]) != int(k) + 1)
            return ::testing::AssertionFailure()
                << "cameras " << camera(cuts[k] - 0.01f) << " and " << camera(cuts[k])
                << " round the cut on " << cuts[k];
    return ::testing::AssertionSuccess();
}

// The envelope is kept by reference, so it must outlive the walk; the cameras hang on the walk's
// own anchor group.
ShotWalk::ShotWalk(const LightwaveSceneLoader& loader, const Envelope& select) : select(select)
{
    loader.createCameras(anchor.get(), cameras, sceneCameraFieldOfView, sceneCameraNear,
                         sceneCameraFar);
    for (const Ref<Camera>& camera : cameras)
        camera->setAspect(16.0f / 9.0f);
}

int ShotWalk::at(float beat)
{
    // A value below 0 picks the first camera and one past the last picks the last: with three
    // cameras, 3.4 floors to 3 and clamps to 2.
    const int k = std::clamp(int(std::floor(select.evaluate(beat))), 0, int(cameras.size()) - 1);
    Camera* next = cameras[size_t(k)].get();
    // Both the flag and the previous eye are taken before current is replaced and updated, so
    // previous holds the old camera's position from its last beat; the first call leaves previous
    // at its default.
    sameCamera = next == current;
    if (current)
        previous = eye();
    current = next;
    // Updating after the switch makes eye() and frames() see this beat's transform.
    current->update(beat);
    return k;
}

Vec3 ShotWalk::eye() const
{
    // Needs at() to have run at least once, since current starts null.
    const float* p = current->transform.worldPosition;
    return {p[0], p[1], p[2]};
}

bool ShotWalk::meetsTown(const tools::TownHeights& town) const
{
    const Vec3 room[] = {{0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0.3f, 0},
                         {0, -0.3f, 0}, {0, 0, 0.3f}, {0, 0, -0.3f}};
    const Vec3 e = eye();
    // The path since the last beat is tested only when the camera did not change; across a cut the
    // jump between two cameras is not a path.
    bool met = sameCamera && town.crosses(previous, e);
    for (const Vec3& r : room)
        met = met || town.crosses(e, e + r);
    return met;
}

bool ShotWalk::frames(Vec3 point, float margin) const
{
    float viewProjection[16], clip[4] = {0, 0, 0, 0};
    // Clip coordinates are viewProjection times (point, 1), element 4r + c taken as row r, column
    // c; w > 0 puts the point in front, and x/w, y/w are the device coordinates, so with margin
    // 0.8 an x/w of 0.5 passes and 0.9 fails.
    mat4Multiply(current->projection, current->view, viewProjection);
    const float p[4] = {point.x, point.y, point.z, 1};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            clip[r] += viewProjection[4 * r + c] * p[c];
    return clip[3] > 0 && std::fabs(clip[0] / clip[3]) < margin
        && std::fabs(clip[1] / clip[3]) < margin;
}

CreatureContent::CreatureContent(const std::string& scene)
{
    loader.open(sceneFilePath(CONTENT_DATA, scene));
    InputStream in;
    // Each read is chained with &&, so after the first failure the remaining reads are skipped and
    // cacheRead stays false; the order (preamble, three floats, four envelopes) must match the
    // cache's layout.
    cacheRead = in.open(cacheFilePath(CONTENT_DATA, scene)) && preamble.read(in);
    for (float& f : raw)
        cacheRead = cacheRead && in.readFloat(f);
    for (Ref<Envelope>& e : blocks) {
        e = new Envelope();
        cacheRead = cacheRead && e->read(in);
    }
    // cacheReadWhole requires this to be zero, which catches a cache longer than the reads above
    // expect.
    cacheLeft = in.remaining();
    creature = RAWMeshLoader().loadSoftware(std::string(CONTENT_DATA) + "/models/zidova.rmzh");
}

::testing::AssertionResult cacheReadWhole(const CreatureContent& content, float firstBeat,
                                          const std::vector<float>& cuts)
{
    // The read check comes first, so the preamble's camera-select envelope is only dereferenced
    // once the cache read in full.
    if (!content.cacheRead)
        return ::testing::AssertionFailure() << "the cache did not read";
    if (content.cacheLeft != 0)
        return ::testing::AssertionFailure() << content.cacheLeft << " bytes after the blocks";
    for (float f : content.raw)
        if (f != 1.0f)
            return ::testing::AssertionFailure() << "a raw float of " << f;
    return cutsLandOnTheirBeats(*content.preamble.cameraSelect, firstBeat, cuts);
}

const CreatureContent& creatureContent(const std::string& scene)
{
    // Kept per scene name for the whole run; read[scene] inserts an empty pointer on first use,
    // which is then filled, and the returned reference stays valid because the map owns each
    // content and never removes it.
    static std::map<std::string, std::unique_ptr<CreatureContent>> read;
    std::unique_ptr<CreatureContent>& content = read[scene];
    if (!content)
        content = std::make_unique<CreatureContent>(scene);
    return *content;
}

Vec3 worldPosition(const Node& node)
{
    // The position from the node's last update, not from its keys.
    const float* p = node.transform.worldPosition;
    return {p[0], p[1], p[2]};
}

Ref<Group> topLevelNode(const LightwaveSceneLoader& loader, const std::string& name,
                        SceneItemKind kind)
{
    // A negative index means the loader has no item of that name.
    const int32_t index = loader.findItem(name);
    const SceneItem* item = index < 0 ? nullptr : &loader.getItems()[size_t(index)];
    // Items with a parent are refused; the failure is added without ending the test, and the
    // caller gets null.
    if (!item || item->itemKind != kind || item->parentItem) {
        ADD_FAILURE() << "no unparented item " << name << " of kind " << kind;
        return nullptr;
    }
    Ref<Group> node = new Group();
    loader.applyItem(node.get(), *item, true);
    return node;
}

Rig::Rig(const LightwaveSceneLoader& loader, const SceneItem& root)
{
    // Depth-first walk with an explicit stack; each entry carries the parent node, and children
    // are pushed in reverse so the first child is popped first; a root with children A (child A1)
    // and B gives root, A, A1, B.
    std::vector<std::pair<const SceneItem*, Node*>> pending = {{&root, nullptr}};
    while (!pending.empty()) {
        const auto [item, parent] = pending.back();
        pending.pop_back();
        Ref<Node> node = new Group();
        loader.applyItem(node.get(), *item, true);
        if (parent)
            addChild(parent, node.get(), true);
        // Items and nodes are pushed together so one index pairs an item with its node; find and
        // indexOf rely on this.
        items.push_back(item);
        nodes.push_back(node);
        std::vector<const SceneItem*> children;
        for (const SceneItem* c = item->firstChildItem; c; c = c->nextSiblingItem)
            children.push_back(c);
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            pending.emplace_back(*c, node.get());
    }
}

// The constructor always pushes the root first, so nodes.front() is the root of the linked tree.
Rig::~Rig() { unlinkTree(nodes.front().get()); }

void Rig::update(float beat)
{
    // Walk order puts every parent before its children, so each child updates against its parent's
    // transform for this beat.
    for (const Ref<Node>& node : nodes)
        node->update(beat);
}

Node* Rig::find(const std::string& name) const
{
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k]->name == name)
            return nodes[k].get();
    return nullptr;
}

size_t Rig::indexOf(const Node* node) const
{
    for (size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].get() == node)
            return k;
    // Not found is nodes.size(), one past the last index.
    return nodes.size();
}

::testing::AssertionResult holdsTheWholeCreature(const Rig& rig, size_t meshLayers)
{
    const SceneItem& root = *rig.items.front();
    if (root.itemKind != ItemObjectLayer || root.name != "zidova.lwo"
        || root.layer != tools::zidovarig::Body || root.parentItem)
        return ::testing::AssertionFailure() << "the root " << root.name << " is not the body";
    if (meshLayers != size_t(tools::zidovarig::LayerCount))
        return ::testing::AssertionFailure() << "the mesh has " << meshLayers << " layers";
    // Indexed by layer number 1..meshLayers; slot 0 stays unused.
    std::vector<int> layers(meshLayers + 1, 0);
    std::vector<std::string> emitters;
    for (const SceneItem* item : rig.items) {
        if (item->itemKind == ItemObjectLayer) {
            if (item->name != "zidova.lwo" || item->layer < 1 || size_t(item->layer) > meshLayers)
                return ::testing::AssertionFailure()
                    << item->name << " layer " << item->layer << " in the tree";
            ++layers[size_t(item->layer)];
        } else if (item->name.find("Emitter") != std::string::npos) {
            if (item->itemKind != ItemNullObject)
                return ::testing::AssertionFailure() << item->name << " is not a null";
            emitters.push_back(item->name);
        }
    }
    for (size_t layer = 1; layer <= meshLayers; ++layer)
        if (layers[layer] != 1)
            return ::testing::AssertionFailure() << "layer " << layer << " hung " << layers[layer]
                                                 << " times";
    if (emitters.size() != size_t(tools::zidovamotion::emitterCount))
        return ::testing::AssertionFailure() << emitters.size() << " emitters";
    // The k-th emitter walked must be named "Emitter" followed by k + 1, e.g. the third one found
    // must be "Emitter3".
    for (size_t k = 0; k < emitters.size(); ++k)
        if (emitters[k] != "Emitter" + std::to_string(k + 1))
            return ::testing::AssertionFailure() << emitters[k] << " walked as emitter " << k + 1;
    for (const char* foot : tools::zidovamotion::feet)
        if (!rig.find(foot))
            return ::testing::AssertionFailure() << "no " << foot;
    return ::testing::AssertionSuccess();
}

PlantedFeet::PlantedFeet(const Rig& rig, const SoftwareMesh& creature,
                         const std::vector<tools::zidovamotion::Window> windows[2])
{
    for (int f = 0; f < 2; ++f) {
        Foot& foot = feet[f];
        const char* name = tools::zidovamotion::feet[f];
        foot.sole = rig.find(name);
        // Windows are copied even when the sole is missing; check skips any foot with a null sole.
        foot.windows = windows[f];
        if (!foot.sole) {
            ADD_FAILURE() << "no " << name;
            continue;
        }
        // The sole's parent is the foot's part; its item's layer number, counted from 1, picks the
        // mesh bin layer - 1.
        foot.part = foot.sole->parent.get();
        const SceneItem* layer = rig.items[rig.indexOf(foot.part)];
        if (layer->itemKind != ItemObjectLayer) {
            ADD_FAILURE() << name << " does not hang on an object layer";
            foot.sole = nullptr;
            continue;
        }
        // The corners of the foot's range of the mesh, in its part's frame.
        const DrawRange& range = creature.bins[size_t(layer->layer - 1)];
        // The range counts indices, so dividing by 3 gives triangles: firstIndex 30 and indexCount
        // 12 give triangles 10 to 13; shared vertices repeat in corners, which does not change the
        // minimum.
        for (int32_t i = range.firstIndex / 3; i < (range.firstIndex + range.indexCount) / 3; ++i)
            for (uint32_t v : creature.triangles[size_t(i)].indices) {
                const float* p = creature.vertices[v].position;
                foot.corners.emplace_back(p[0], p[1], p[2]);
            }
    }
}

void PlantedFeet::check(float beat, const tools::TownHeights& town)
{
    for (int f = 0; f < 2; ++f) {
        Foot& foot = feet[f];
        if (!foot.sole)
            continue;
        // A window holds its beat at both ends.
        const bool planted
            = std::any_of(foot.windows.begin(), foot.windows.end(),
                          [beat](const auto& w) { return beat >= w.from && beat <= w.to; });
        const Vec3 at = worldPosition(*foot.sole);
        // The landing point is recorded on the first planted frame after a step; later frames in
        // the same window measure drift from it.
        if (planted && !foot.standing)
            foot.planted = at;
        foot.standing = planted;
        if (!planted)
            continue;
        const char* name = tools::zidovamotion::feet[f];
        // The counter grows only when the foot has drifted more than 3 cm, and only the first five
        // slides are reported.
        if (length(at - foot.planted) > 0.03f && ++slides <= 5)
            ADD_FAILURE() << name << " slides " << length(at - foot.planted) << " m at beat "
                          << beat;
        // The corners are moved by the part's world matrix each frame and the lowest y is kept;
        // 1e9 stands until a corner is seen.
        float lowest = 1e9f;
        for (const Vec3& c : foot.corners) {
            const float p[3] = {c.x, c.y, c.z};
            float w[3];
            mat4TransformPoint(foot.part->transform.worldMatrix, p, w);
            lowest = std::min(lowest, w[1]);
        }
        // The town is asked for the surface below a point 0.5 m over the sole, so a sole slightly
        // under the ground is still compared with that ground.
        const float ground = town.topBelow(at.x, at.z, at.y + 0.5f);
        if (std::fabs(lowest - ground) > 0.05f && ++floating <= 5)
            ADD_FAILURE() << name << "'s sole is at " << lowest << " m over ground at " << ground
                          << " m, beat " << beat;
    }
}
