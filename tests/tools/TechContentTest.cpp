// The tech part's generated content as the part reads it -- the scene file through the scene
// loader at the parts' time scale, the three robots' item trees turned into linked nodes as the
// part walks them, the cache through the engine's preamble and the part's own blocks -- checked
// where a fault would show: a robot the part cannot find at its item, a planted foot sliding or
// sinking, robots walking into the town or into each other, cubes switched off the beat, a
// camera in a wall or a robot, a shot that loses the robots it is about.
#include "ContentShots.h"
#include "RobotMeshes.h"
#include "TechScene.h"
#include "TownLayout.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <string>

using namespace tools;

namespace {

using techpart::robotCount;

class TechContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(c.loader.getItems().size(), size_t(techpart::rootItems[robotCount - 1]))
            << "techscene.lwz did not load";
        ASSERT_TRUE(c.creature) << "zidova.rmzh did not load";
        ASSERT_TRUE(c.town) << "the town mesh did not load";
    }

    const SceneItem& root(int robot) const
    {
        return c.loader.getItems()[size_t(techpart::rootItems[robot])];
    }
    // The three robots' rigs.
    std::array<std::unique_ptr<Rig>, robotCount> rigs() const
    {
        std::array<std::unique_ptr<Rig>, robotCount> r;
        for (int k = 0; k < robotCount; ++k)
            r[size_t(k)] = std::make_unique<Rig>(c.loader, root(k));
        return r;
    }
    // Half-way from the soles to the body: the middle of the robot's picture.
    static Vec3 middle(const Rig& rig)
    {
        return (worldPosition(*rig.nodes.front()) * 2.0f
                + worldPosition(*rig.find(techpart::feet[0]))
                + worldPosition(*rig.find(techpart::feet[1])))
            * 0.25f;
    }

    const CreatureContent& c = creatureContent("techscene");
};

} // namespace

// What the part looks up: a whole robot at each of its three items (no item in two of them), a
// camera a shot, and "Distort", unparented, sweeping between the robots: inside their ring all
// through the climb and, some time, nearer each robot than the other two.
TEST_F(TechContentTest, TheSceneFileHoldsWhatThePartLooksUp)
{
    const std::vector<SceneItem>& items = c.loader.getItems();
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const SceneItem& i) { return i.itemKind == ItemCamera; }),
              std::size(techpart::cuts) + 1);
    static_assert(std::size(techpart::shotRobots) == std::size(techpart::cuts) + 1);

    std::set<const SceneItem*> seen;
    for (int r = 0; r < robotCount; ++r) {
        SCOPED_TRACE("robot " + std::to_string(r + 1));
        const Rig rig(c.loader, root(r));
        EXPECT_TRUE(holdsTheWholeCreature(rig, c.creature->bins.size()));
        for (const SceneItem* item : rig.items)
            EXPECT_TRUE(seen.insert(item).second) << item->name << " in two robots";
    }

    const Ref<Group> point = topLevelNode(c.loader, "Distort", ItemNullObject);
    ASSERT_TRUE(point);
    auto robots = rigs();
    bool nearest[robotCount] = {};
    int outside = 0;
    for (float t = techpart::firstBeat; t < techpart::textBeat; t += 0.25f) {
        point->update(t);
        const Vec3 p = worldPosition(*point);
        float distance[robotCount], ring = 1e9f;
        for (int r = 0; r < robotCount; ++r) {
            robots[size_t(r)]->update(t);
            const Vec3 body = worldPosition(*robots[size_t(r)]->nodes.front());
            distance[r] = length(p - body);
            ring = std::min(ring, std::hypot(body.x - town::centreX, body.z - town::centreZ));
        }
        if (std::hypot(p.x - town::centreX, p.z - town::centreZ) >= ring && ++outside <= 5)
            ADD_FAILURE() << "Distort outside the robots' ring at beat " << t;
        const int closest = int(std::min_element(distance, distance + robotCount) - distance);
        nearest[closest] = true;
    }
    EXPECT_EQ(outside, 0);
    for (int r = 0; r < robotCount; ++r)
        EXPECT_TRUE(nearest[r]) << "Distort never comes nearest robot " << r + 1;
}

// The cache: the preamble with its cuts, three ones, then voxel size, voxel mode, distortion and
// the screen distortion, nothing after. The mode's floor is a mask of the robots shown as cubes
// (0 or 8 none); it changes only on half beats, shows each robot as cubes for a while but as
// itself most of the time, and all three as themselves under the end text. The screen
// distortion rests at 0 and jolts within the clock part's range.
TEST_F(TechContentTest, TheCacheSwitchesTheRobotsToCubesOnTheBeat)
{
    ASSERT_TRUE(cacheReadWhole(c, techpart::firstBeat,
                               {std::begin(techpart::cuts), std::end(techpart::cuts)}));
    const Envelope &size = *c.blocks[0], &mode = *c.blocks[1], &push = *c.blocks[2],
                   &screen = *c.blocks[3];
    const Envelope& exposure = *c.preamble.exposure;
    constexpr float step = 1.0f / 16;
    int cubes[robotCount] = {}, samples = 0, still = 0, offBeat = 0;
    int previous = -1;
    for (float t = techpart::firstBeat; t < 335.9f; t += step, ++samples) {
        EXPECT_GE(size.evaluate(t), 2.0f) << t;
        EXPECT_LE(size.evaluate(t), zidovarig::voxelCells) << t;
        EXPECT_GE(push.evaluate(t), 0.0f) << t;
        EXPECT_GE(screen.evaluate(t), 0.0f) << t;
        EXPECT_LE(screen.evaluate(t), 0.02f) << t;
        EXPECT_GT(exposure.evaluate(t), 0.5f) << t;
        still += screen.evaluate(t) == 0.0f;
        const int mask = int(std::floor(mode.evaluate(t)));
        ASSERT_GE(mask, 0) << t;
        ASSERT_LE(mask, 8) << t;
        if (previous >= 0 && mask != previous && std::fmod(t, 0.5f) >= step && ++offBeat <= 5)
            ADD_FAILURE() << "the voxel mode switches off the beat at " << t;
        previous = mask;
        for (int r = 0; r < robotCount; ++r)
            cubes[r] += mask != 8 && (mask >> r & 1);
        if (t >= techpart::textBeat + 4) {
            EXPECT_TRUE(mask == 0 || mask == 8) << "cubes under the end text at " << t;
        }
    }
    EXPECT_EQ(offBeat, 0);
    for (int r = 0; r < robotCount; ++r) {
        EXPECT_GT(cubes[r], 16) << "robot " << r + 1;
        EXPECT_LT(cubes[r], samples / 2) << "robot " << r + 1;
    }
    EXPECT_GT(still, samples * 3 / 4);
    EXPECT_LT(exposure.evaluate(335.9f), exposure.evaluate(techpart::textBeat + 4));
}

// At every frame of the part each robot's planted feet stay within 3 cm of where they landed,
// on the ground; every joint of each robot keeps clear of the town (houses, the fountain, the
// well, the cross, the lamps) and more than a metre from every joint of the others.
TEST_F(TechContentTest, PlantedFeetStayPutAndTheRobotsKeepClearOfTheTownAndEachOther)
{
    auto robots = rigs();
    std::vector<std::unique_ptr<PlantedFeet>> feet;
    for (int r = 0; r < robotCount; ++r) {
        std::vector<techpart::Window> windows[2];
        for (int f = 0; f < 2; ++f) {
            windows[f] = techpart::plantedWindows(r, f);
            EXPECT_GE(windows[f].size(), 10u) << "robot " << r + 1 << " " << techpart::feet[f];
        }
        feet.push_back(std::make_unique<PlantedFeet>(*robots[size_t(r)], *c.creature, windows));
    }
    int blocked = 0, touching = 0;
    for (int frame = 0;; ++frame) {
        const float t = techpart::firstBeat + float(frame) * frameBeats;
        if (t > 335.9f)
            break;
        std::vector<Vec3> joints[robotCount];
        for (int r = 0; r < robotCount; ++r) {
            robots[size_t(r)]->update(t);
            feet[size_t(r)]->check(t, *c.town);
            const Rig& rig = *robots[size_t(r)];
            for (size_t k = 0; k < rig.nodes.size(); ++k) {
                const Vec3 p = worldPosition(*rig.nodes[k]);
                joints[r].push_back(p);
                if (!c.town->clear(p.x - 0.4f, p.x + 0.4f, p.z - 0.4f, p.z + 0.4f,
                                   std::max(0.3f, p.y - 0.4f))
                    && ++blocked <= 5)
                    ADD_FAILURE() << "robot " << r + 1 << "'s " << rig.items[k]->name << " at ("
                                  << p.x << ", " << p.y << ", " << p.z << ") meets the town, beat "
                                  << t;
            }
        }
        for (int a = 0; a < robotCount; ++a)
            for (int b = a + 1; b < robotCount; ++b)
                for (const Vec3& p : joints[a])
                    for (const Vec3& q : joints[b])
                        if (length(p - q) < 1.0f && ++touching <= 5)
                            ADD_FAILURE() << "robots " << a + 1 << " and " << b + 1
                                          << " touch at beat " << t;
    }
    for (const auto& f : feet) {
        EXPECT_EQ(f->slides, 0);
        EXPECT_EQ(f->floating, 0);
    }
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(touching, 0);
}

// Each shot keeps its camera in the open, never within 2 m of a robot's joint, and the robots
// it is about (techpart::shotRobots) in sight: nothing built between the camera and each one's
// body, its middle well inside the picture. Under the end text the camera moves calmly.
TEST_F(TechContentTest, EveryShotKeepsItsCameraInTheOpenAndItsRobotsInSight)
{
    ShotWalk shots(c.loader, *c.preamble.cameraSelect);
    ASSERT_EQ(shots.cameraCount(), std::size(techpart::shotRobots));
    auto robots = rigs();
    int faults = 0;
    Vec3 lastEye;
    for (float t = techpart::firstBeat; t < 335.9f; t += 0.125f) {
        const int k = shots.at(t);
        const Vec3 eye = shots.eye();
        std::string why = shots.meetsTown(*c.town) ? " meets the town" : "";
        for (int r = 0; r < robotCount; ++r) {
            Rig& rig = *robots[size_t(r)];
            rig.update(t);
            for (const Ref<Node>& node : rig.nodes)
                if (length(worldPosition(*node) - eye) < 2.0f) {
                    why += " is inside robot " + std::to_string(r + 1);
                    break;
                }
            if (!(techpart::shotRobots[k] >> r & 1))
                continue;
            if (c.town->crosses(eye, worldPosition(*rig.nodes.front())))
                why += " loses sight of robot " + std::to_string(r + 1);
            if (!shots.frames(middle(rig), 0.85f))
                why += " frames robot " + std::to_string(r + 1) + " out";
        }
        if (t >= techpart::textBeat && length(eye - lastEye) > 0.125f * 1.5f)
            why += " moves faster than 1.5 m a beat under the end text";
        lastEye = eye;
        if (!why.empty() && ++faults <= 8)
            ADD_FAILURE() << "camera " << k << " at beat " << t << " (" << eye.x << ", " << eye.y
                          << ", " << eye.z << ")" << why;
    }
    EXPECT_EQ(faults, 0);
}
