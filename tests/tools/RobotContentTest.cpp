// The robot's generated content as the part reads it -- the scene file through the scene loader
// at the parts' time scale, the creature's item tree turned into linked nodes as the part walks
// it, the cache through the engine's preamble and the part's own blocks, the creature through
// the mesh loader -- checked where a fault would show: a part the walk cannot find or draw, a
// planted foot sliding or sinking, the creature walking into a house, cubes or trails switched
// outside what the part draws.
#include "ContentShots.h"
#include "RobotMeshes.h"
#include "RobotScene.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "post/CachePreamble.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Envelope.h"
#include "scene/Node.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <string>

using namespace tools;

namespace {

// The demo's frames: 60 a second of a song at 125 beats a minute.
constexpr float frameBeats = 125.0f / 3600.0f;

Vec3 worldPosition(const Node& node)
{
    const float* p = node.transform.worldPosition;
    return {p[0], p[1], p[2]};
}

// The creature's items as the part builds them: a node for each, linked like the items, with
// the items' keyed animation; kept in walk order (depth first, children in file order), so
// updating them in turn updates every parent before its children.
struct Rig {
    std::vector<const SceneItem*> items;
    std::vector<Ref<Node>> nodes;

    Rig(const LightwaveSceneLoader& loader, const SceneItem& root)
    {
        std::vector<std::pair<const SceneItem*, Node*>> pending = {{&root, nullptr}};
        while (!pending.empty()) {
            const auto [item, parent] = pending.back();
            pending.pop_back();
            Ref<Node> node = new Group();
            loader.applyItem(node.get(), *item, true);
            if (parent)
                addChild(parent, node.get(), true);
            items.push_back(item);
            nodes.push_back(node);
            std::vector<const SceneItem*> children;
            for (const SceneItem* c = item->firstChildItem; c; c = c->nextSiblingItem)
                children.push_back(c);
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                pending.emplace_back(*c, node.get());
        }
    }
    ~Rig() { unlinkTree(nodes.front().get()); }

    void update(float beat)
    {
        for (const Ref<Node>& node : nodes)
            node->update(beat);
    }
    Node* find(const std::string& name) const
    {
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k]->name == name)
                return nodes[k].get();
        return nullptr;
    }
    size_t indexOf(const Node* node) const
    {
        for (size_t k = 0; k < nodes.size(); ++k)
            if (nodes[k].get() == node)
                return k;
        return nodes.size();
    }
};

// What the part reads, read once for the suite: the scene file, the cache's blocks, the
// creature's mesh, and the town it walks through.
struct RobotContent {
    LightwaveSceneLoader loader{sceneTimeScale};
    CachePreamble preamble;
    bool cacheRead = false;
    size_t cacheLeft = 0;
    float raw[3] = {0, 0, 0};
    Ref<Envelope> blocks[4]; // voxel size, voxel switch, emission, distortion
    Ref<SoftwareMesh> creature;
    std::unique_ptr<TownHeights> town = builtTownHeights();

    RobotContent()
    {
        loader.open(sceneFilePath(CONTENT_DATA, "roboylscene"));
        InputStream in;
        cacheRead = in.open(cacheFilePath(CONTENT_DATA, "roboylscene")) && preamble.read(in);
        for (float& f : raw)
            cacheRead = cacheRead && in.readFloat(f);
        for (Ref<Envelope>& e : blocks) {
            e = new Envelope();
            cacheRead = cacheRead && e->read(in);
        }
        cacheLeft = in.remaining();
        creature = RAWMeshLoader().loadSoftware(std::string(CONTENT_DATA) + "/models/zidova.rmzh");
    }
};

class RobotContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { content = std::make_unique<RobotContent>(); }
    static void TearDownTestSuite() { content.reset(); }

    void SetUp() override
    {
        ASSERT_GT(c.loader.getItems().size(), size_t(robotpart::rootItem))
            << "roboylscene.lwz did not load";
        ASSERT_TRUE(c.creature) << "zidova.rmzh did not load";
        ASSERT_TRUE(c.town) << "the town mesh did not load";
    }

    const SceneItem& root() const { return c.loader.getItems()[robotpart::rootItem]; }

    // The corners of a range of the creature's mesh, in its part's frame.
    std::vector<Vec3> rangeCorners(int layer) const
    {
        std::vector<Vec3> corners;
        const DrawRange& range = c.creature->bins[size_t(layer - 1)];
        for (int32_t i = range.firstIndex / 3; i < (range.firstIndex + range.indexCount) / 3; ++i)
            for (uint32_t v : c.creature->triangles[size_t(i)].indices) {
                const float* p = c.creature->vertices[v].position;
                corners.emplace_back(p[0], p[1], p[2]);
            }
        return corners;
    }

    static std::unique_ptr<RobotContent> content;
    const RobotContent& c = *content;
};

std::unique_ptr<RobotContent> RobotContentTest::content;

} // namespace

// What the part looks up: four cameras before the creature's root, the root the body (layer 1
// of the creature's mesh), every layer of the mesh hung exactly once in its tree, the emitters
// and soles, the cameras in shot order, and a light of its own following it.
TEST_F(RobotContentTest, TheSceneFileHoldsWhatThePartLooksUp)
{
    const std::vector<SceneItem>& items = c.loader.getItems();
    for (int k = 0; k < robotpart::rootItem; ++k)
        EXPECT_EQ(items[size_t(k)].itemKind, ItemCamera) << "item " << k;
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const SceneItem& i) { return i.itemKind == ItemCamera; }),
              std::size(robotpart::cuts) + 1);
    EXPECT_EQ(root().itemKind, ItemObjectLayer);
    EXPECT_EQ(root().name, "zidova.lwo");
    EXPECT_EQ(root().layer, zidovarig::Body);
    EXPECT_EQ(root().parentItem, nullptr);

    const Rig rig(c.loader, root());
    std::multiset<int32_t> layers;
    std::vector<std::string> emitters;
    for (const SceneItem* item : rig.items) {
        if (item->itemKind == ItemObjectLayer) {
            EXPECT_EQ(item->name, "zidova.lwo");
            layers.insert(item->layer);
        } else if (item->name.find("Emitter") != std::string::npos) {
            EXPECT_EQ(item->itemKind, ItemNullObject) << item->name;
            emitters.push_back(item->name);
        }
    }
    ASSERT_EQ(c.creature->bins.size(), size_t(zidovarig::LayerCount));
    for (int32_t layer = 1; layer <= zidovarig::LayerCount; ++layer)
        EXPECT_EQ(layers.count(layer), 1u) << "layer " << layer;
    EXPECT_EQ(layers.size(), size_t(zidovarig::LayerCount));
    ASSERT_EQ(emitters.size(), size_t(robotpart::emitterCount));
    for (size_t k = 0; k < emitters.size(); ++k)
        EXPECT_EQ(emitters[k], "Emitter" + std::to_string(k + 1));
    for (const char* foot : robotpart::feet)
        EXPECT_TRUE(rig.find(foot)) << foot;

    // The lights the part gets from the file are the unparented ones: the creature's own must be
    // one of them, and stay with it.
    const int32_t glow = c.loader.findItem("RobotGlow");
    ASSERT_GE(glow, 0);
    const SceneItem& light = items[size_t(glow)];
    EXPECT_EQ(light.itemKind, ItemLight);
    EXPECT_EQ(light.parentItem, nullptr);
    Ref<Group> lamp = new Group();
    c.loader.applyItem(lamp.get(), light, true);
    Rig moving(c.loader, root());
    for (float t = robotpart::firstBeat; t <= robotpart::lastBeat; t += 0.5f) {
        moving.update(t);
        lamp->update(t);
        const Vec3 d = worldPosition(*lamp) - worldPosition(*moving.nodes.front());
        EXPECT_LT(length(d), 6.0f) << "beat " << t;
        EXPECT_GT(d.y, 1.0f) << "beat " << t;
    }
}

TEST_F(RobotContentTest, TheCacheHoldsThePreambleThreeFloatsAndFourEnvelopes)
{
    ASSERT_TRUE(c.cacheRead);
    EXPECT_EQ(c.cacheLeft, 0u) << "bytes after the distortion envelope";
    for (float f : c.raw)
        EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(cutsLandOnTheirBeats(*c.preamble.cameraSelect, robotpart::firstBeat,
                                     {std::begin(robotpart::cuts), std::end(robotpart::cuts)}));
    const Envelope &size = *c.blocks[0], &cubes = *c.blocks[1], &emission = *c.blocks[2],
                   &push = *c.blocks[3];
    int cubeSamples = 0, emitting = 0, samples = 0;
    float pushAtCubesStart = 0;
    bool wereCubes = false, pushRises = false;
    for (float t = robotpart::firstBeat; t < robotpart::lastBeat; t += 0.125f, ++samples) {
        EXPECT_GE(size.evaluate(t), 2.0f) << t;
        EXPECT_LE(size.evaluate(t), zidovarig::voxelCells) << t;
        EXPECT_GE(push.evaluate(t), 0.0f) << t;
        EXPECT_GT(c.preamble.exposure->evaluate(t), 0.5f) << t;
        const bool isCubes = cubes.evaluate(t) > 0.5f;
        if (isCubes && !wereCubes)
            pushAtCubesStart = push.evaluate(t);
        pushRises = pushRises || (isCubes && push.evaluate(t) > pushAtCubesStart + 0.5f);
        wereCubes = isCubes;
        cubeSamples += isCubes;
        emitting += emission.evaluate(t) > 0.5f;
    }
    // The creature shows as itself when the part opens, as cubes a while, pushed ever further.
    EXPECT_LE(cubes.evaluate(robotpart::firstBeat), 0.5f);
    EXPECT_GT(cubeSamples, 0);
    EXPECT_LT(cubeSamples, samples / 2);
    EXPECT_TRUE(pushRises);
    // Trails for most of the part, with a gap.
    EXPECT_GT(emitting, samples * 2 / 3);
    EXPECT_LT(emitting, samples);
}

// The walk: at every frame of the part, each foot planted stays within 3 cm of where it landed,
// its sole on the ground; the feet land on the beats, the left on even ones; and the body,
// walking some way up the street and across the square, never enters a building.
TEST_F(RobotContentTest, PlantedFeetStayPutOnTheGroundAndTheBodyKeepsToTheOpen)
{
    Rig rig(c.loader, root());
    Node* body = rig.nodes.front().get();
    struct Foot {
        const char* name;
        Node* sole;
        Node* part; // the foot's layer: the sole null hangs on it
        std::vector<Vec3> corners;
        std::vector<robotpart::Window> windows;
        Vec3 planted;
        bool standing = false;
    } feet[2];
    for (int f = 0; f < 2; ++f) {
        Foot& foot = feet[f];
        foot.name = robotpart::feet[f];
        foot.sole = rig.find(foot.name);
        ASSERT_TRUE(foot.sole) << robotpart::feet[f];
        foot.part = foot.sole->parent.get();
        const SceneItem* layer = rig.items[rig.indexOf(foot.part)];
        ASSERT_EQ(layer->itemKind, ItemObjectLayer) << robotpart::feet[f];
        foot.corners = rangeCorners(layer->layer);
        foot.windows = robotpart::plantedWindows(f);
        ASSERT_GE(foot.windows.size(), 10u) << robotpart::feet[f];
        for (const robotpart::Window& w : foot.windows)
            if (w.from > robotpart::firstBeat) {
                EXPECT_EQ(w.from, std::round(w.from)) << robotpart::feet[f];
                EXPECT_EQ(int(std::lround(w.from)) % 2, f) << robotpart::feet[f] << " " << w.from;
            }
    }
    auto plantedAt = [](const Foot& foot, float t) {
        return std::any_of(foot.windows.begin(), foot.windows.end(),
                           [t](const robotpart::Window& w) { return t >= w.from && t <= w.to; });
    };

    int slides = 0, floating = 0, inside = 0;
    Vec3 start;
    for (int frame = 0;; ++frame) {
        const float t = robotpart::firstBeat + float(frame) * frameBeats;
        if (t > robotpart::lastBeat)
            break;
        rig.update(t);
        const Vec3 centre = worldPosition(*body);
        if (frame == 0)
            start = centre;
        if (!c.town->clear(centre.x - 0.8f, centre.x + 0.8f, centre.z - 0.8f, centre.z + 0.8f, 0.3f)
            && ++inside <= 5)
            ADD_FAILURE() << "the body at beat " << t << " (" << centre.x << ", " << centre.z
                          << ") is in a building";
        for (Foot& foot : feet) {
            const bool planted = plantedAt(foot, t);
            const Vec3 at = worldPosition(*foot.sole);
            if (planted && !foot.standing)
                foot.planted = at;
            foot.standing = planted;
            if (!planted)
                continue;
            if (length(at - foot.planted) > 0.03f && ++slides <= 5)
                ADD_FAILURE() << foot.name << " slides " << length(at - foot.planted)
                              << " m at beat " << t;
            float lowest = 1e9f;
            for (const Vec3& c : foot.corners) {
                const float p[3] = {c.x, c.y, c.z};
                float w[3];
                mat4TransformPoint(foot.part->transform.worldMatrix, p, w);
                lowest = std::min(lowest, w[1]);
            }
            const float ground = c.town->topBelow(at.x, at.z, at.y + 0.5f);
            if (std::fabs(lowest - ground) > 0.05f && ++floating <= 5)
                ADD_FAILURE() << foot.name << "'s sole is at " << lowest << " m over ground at "
                              << ground << " m, beat " << t;
        }
    }
    EXPECT_EQ(slides, 0);
    EXPECT_EQ(floating, 0);
    EXPECT_EQ(inside, 0);
    const Vec3 walked = worldPosition(*body) - start;
    EXPECT_GT(std::hypot(walked.x, walked.z), 25.0f);
}

// Each shot keeps its camera in the open (never through a wall or a roof on its way) and the
// creature in sight: nothing built between the camera and its body, and its middle (half-way
// from the soles to the body) well inside the picture.
TEST_F(RobotContentTest, EveryShotKeepsItsCameraInTheOpenAndTheCreatureInSight)
{
    ShotWalk shots(c.loader, *c.preamble.cameraSelect);
    Rig rig(c.loader, root());
    int faults = 0;
    for (float t = robotpart::firstBeat; t < robotpart::lastBeat; t += 0.125f) {
        const int k = shots.at(t);
        rig.update(t);
        const Vec3 eye = shots.eye(), body = worldPosition(*rig.nodes.front());
        const Vec3 middle = (body * 2.0f + worldPosition(*rig.find(robotpart::feet[0]))
                             + worldPosition(*rig.find(robotpart::feet[1])))
            * 0.25f;
        const bool blocked = shots.meetsTown(*c.town), hidden = c.town->crosses(eye, body);
        const bool framed = shots.frames(middle, 0.8f);
        if ((blocked || hidden || !framed) && ++faults <= 5)
            ADD_FAILURE() << "camera " << k << " at beat " << t << " (" << eye.x << ", " << eye.y
                          << ", " << eye.z << ")" << (blocked ? " meets the town" : "")
                          << (hidden ? " loses sight of the creature" : "")
                          << (framed ? "" : " frames it out");
    }
    EXPECT_EQ(faults, 0);
}
