// The robot's generated content as the part reads it -- the scene file through the scene loader
// at the parts' time scale, the creature's item tree turned into linked nodes as the part walks
// it, the cache through the engine's preamble and the part's own blocks, the creature through
// the mesh loader -- checked where a fault would show: a part the walk cannot find or draw, a
// planted foot sliding or sinking, the creature walking into a house, cubes or trails switched
// outside what the part draws.
#include "ContentShots.h"
#include "RobotMeshes.h"
#include "RobotScene.h"
#include "scene/Envelope.h"
#include "scene/Node.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

using namespace tools;

namespace {

class RobotContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(c.loader.getItems().size(), size_t(robotpart::rootItem))
            << "roboylscene.lwz did not load";
        ASSERT_TRUE(c.creature) << "zidova.rmzh did not load";
        ASSERT_TRUE(c.town) << "the town mesh did not load";
    }

    const SceneItem& root() const { return c.loader.getItems()[robotpart::rootItem]; }

    const CreatureContent& c = creatureContent("roboylscene");
};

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
    EXPECT_TRUE(holdsTheWholeCreature(Rig(c.loader, root()), c.creature->bins.size()));

    // The lights the part gets from the file are the unparented ones: the creature's own must be
    // one of them, and stay with it.
    const Ref<Group> lamp = topLevelNode(c.loader, "RobotGlow", ItemLight);
    ASSERT_TRUE(lamp);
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
    ASSERT_TRUE(cacheReadWhole(c, robotpart::firstBeat,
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
    std::vector<robotpart::Window> windows[2];
    for (int f = 0; f < 2; ++f) {
        windows[f] = robotpart::plantedWindows(f);
        ASSERT_GE(windows[f].size(), 10u) << robotpart::feet[f];
        for (const robotpart::Window& w : windows[f])
            if (w.from > robotpart::firstBeat) {
                EXPECT_EQ(w.from, std::round(w.from)) << robotpart::feet[f];
                EXPECT_EQ(int(std::lround(w.from)) % 2, f) << robotpart::feet[f] << " " << w.from;
            }
    }
    PlantedFeet feet(rig, *c.creature, windows);

    int inside = 0;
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
        feet.check(t, *c.town);
    }
    EXPECT_EQ(feet.slides, 0);
    EXPECT_EQ(feet.floating, 0);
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
