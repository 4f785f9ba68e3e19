// The tech part: the voxel mode's mask (5.7 turns robots 1 and 3 to cubes and leaves robot 2;
// 8 turns none; values that mean nothing turn none) and the end text's fade (not drawn at 320,
// half at 325, whole from 330), on the built content set where the part decides them.
#include "effects/EffectFixtures.h"
#include "parts/PartWorld.h"
#include "parts/TechScene.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TechWorld = TypedPartWorld<TechScene>;

// True only when the robot has parts and every one is enabled; a robot with no parts is neither
// shown nor hidden.
bool shown(const RobotRig& robot)
{
    bool all = !robot.parts.empty();
    for (const Ref<Drawable>& part : robot.parts)
        all = all && part->enabled;
    return all;
}

// True only when the robot has parts and all of them are disabled, which is how a robot turned to
// cubes looks.
bool hidden(const RobotRig& robot)
{
    bool none = !robot.parts.empty();
    for (const Ref<Drawable>& part : robot.parts)
        none = none && !part->enabled;
    return none;
}

} // namespace

// Each case goes from floor to mask: 5.7 floors to 5 (bits 101) and 7.99 to 7. 8 is past three
// bits and gives 0, as do negatives, NaN, 1e30 and infinity.
TEST(TechSceneTest, TheVoxelModeIsAThreeBitMaskOfItsFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float mode;
        int32_t mask;
    } cases[] = {{5.7f, 5}, {8.0f, 0}, {7.99f, 7}, {0.5f, 0}, {1.0f, 1}, {-0.5f, 0},
                 {nan, 0}, {1e30f, 0}, {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TechScene::voxelMask(c.mode), c.mask) << c.mode;
}

TEST(TechSceneGLTest, TheMaskPicksTheRobotsShownAsCubes)
{
    TechWorld world("techscene");
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    TechScene& tech = *world.scene;
    // One key at beat 0 holds 5.7 at every beat, so the frame at 280 sees mask 5. Indexes 0 and 2
    // turn to cubes and index 1 stays.
    tech.voxelMode = keyedEnvelope({{0.0f, 5.7f}});
    world.frame(280.0f, 0.02f);
    EXPECT_TRUE(hidden(tech.robots[0]));
    EXPECT_TRUE(shown(tech.robots[1]));
    EXPECT_TRUE(hidden(tech.robots[2]));
    EXPECT_TRUE(tech.voxels.cubeMaterial->enabled);
    // The capture takes exactly the parts of the two robots that are now cubes.
    EXPECT_EQ(tech.voxels.capture.sources.size(),
              tech.robots[0].parts.size() + tech.robots[2].parts.size());

    tech.voxelMode = keyedEnvelope({{0.0f, 8.0f}});
    world.frame(280.1f, 0.02f);
    for (const RobotRig& robot : tech.robots)
        EXPECT_TRUE(shown(robot));
    EXPECT_FALSE(tech.voxels.cubeMaterial->enabled);
}

TEST(TechSceneGLTest, TheEndTextFadesInFromBeat320)
{
    TechWorld world("techscene");
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    TechScene& tech = *world.scene;
    // -1 lies outside the fade's 0 to 1 range, so if it is unchanged after the frame at 320, the
    // text was not drawn.
    tech.lastTextFade = -1.0f;
    world.frame(320.0f, 0.02f);
    EXPECT_EQ(tech.lastTextFade, -1.0f) << "not drawn at 320";
    const struct {
        float beat, fade;
    } cases[] = {{325.0f, 0.5f}, {330.0f, 1.0f}, {335.0f, 1.0f}};
    for (const auto& c : cases) {
        world.frame(c.beat, 0.02f);
        EXPECT_FLOAT_EQ(tech.lastTextFade, c.fade) << c.beat;
    }
}
