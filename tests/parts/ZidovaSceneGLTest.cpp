// The robot part on the built content set: an emitter that stands still steers its strand by its
// own y axis (never a zero vector); with the emission at or below one half no spark is born and
// the old ones keep growing and fading; the trails of every emitter go up in one map a frame.
#include "effects/EffectFixtures.h"
#include "parts/PartWorld.h"
#include "parts/ZidovaScene.h"
#include "support/GLCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using RobotWorld = TypedPartWorld<ZidovaScene>;

Vec3 worldPosition(const Node& node)
{
    const float* p = node.transform.worldPosition;
    return {p[0], p[1], p[2]};
}

// Maps of the buffer called name among the recorded calls: a glMapBuffer while it is the bound
// array buffer.
int mapsOf(GLuint name)
{
    GLuint bound = 0;
    int maps = 0;
    const std::string bind = "glBindBuffer(" + std::to_string(GL_ARRAY_BUFFER) + ", ";
    for (const std::string& call : GLCalls::calls()) {
        if (call.compare(0, bind.size(), bind) == 0)
            bound = GLuint(std::strtoul(call.c_str() + bind.size(), nullptr, 10));
        else if (call.compare(0, 12, "glMapBuffer(") == 0 && bound == name)
            ++maps;
    }
    return maps;
}

} // namespace

TEST(ZidovaSceneGLTest, AnEmitterStandingStillSteersByItsOwnYAxis)
{
    RobotWorld world("roboylscene");
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    ZidovaScene& robot = *world.scene;
    const float t = 230.0f;
    world.frame(t, 0.02f);
    world.frame(t, 0.02f); // nothing moved since the last frame
    ASSERT_FALSE(robot.rig.emitters.empty());
    for (size_t i = 0; i < robot.rig.emitters.size(); ++i) {
        const Node& emitter = *robot.rig.emitters[i];
        const FlagellumStrand& strand = robot.tentacles.flagellum->strands[i];
        const Vec3 head = worldPosition(emitter);
        const Vec3 second = robot.tentacles.flagellum->points[size_t(strand.firstPoint) + 1];
        Vec3 steered = (second - head) * (1.0f / ZidovaScene::segmentLength);
        const float* m = emitter.transform.worldMatrix;
        const Vec3 expected
            = strandDirection(head, head, m, t, ZidovaScene::wobble); // the y axis, wobbled
        SCOPED_TRACE(i);
        ASSERT_TRUE(std::isfinite(steered.x) && std::isfinite(steered.y) && std::isfinite(steered.z));
        EXPECT_NEAR(std::sqrt(lengthSquared(steered)), 1.0f, 1e-3f);
        EXPECT_NEAR(steered.x, expected.x, 1e-3f);
        EXPECT_NEAR(steered.y, expected.y, 1e-3f);
        EXPECT_NEAR(steered.z, expected.z, 1e-3f);
        // Not the way it travelled (it did not), but its own y axis turned by the wobble.
        Vec3 axis(m[4], m[5], m[6]);
        ASSERT_TRUE(normalise(axis));
        EXPECT_GT(steered.x * axis.x + steered.y * axis.y + steered.z * axis.z, 0.3f);
    }
}

TEST(ZidovaSceneGLTest, AtOrBelowOneHalfNoSparkIsBornAndTheOldOnesAge)
{
    RobotWorld world("roboylscene");
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    ZidovaScene& robot = *world.scene;
    const float dt = 0.05f;
    robot.emission = keyedEnvelope({{0.0f, 0.51f}});
    world.frame(220.0f, dt);
    const std::vector<int32_t> slots = robot.trail.slots;
    for (int32_t slot : slots)
        EXPECT_EQ(slot, 1) << "one spark a frame above one half";
    const ParticleRecord spark = robot.trail.system->records[0];

    robot.emission = keyedEnvelope({{0.0f, 0.5f}});
    for (float t : {220.1f, 220.2f, 220.3f})
        world.frame(t, dt);
    EXPECT_EQ(robot.trail.slots, slots) << "no spark at exactly one half";
    const ParticleRecord& aged = robot.trail.system->records[0];
    EXPECT_EQ(aged.position.x, spark.position.x) << "it stays where it was born";
    EXPECT_NEAR(aged.size, spark.size + 3 * 16 * dt, 1e-4f) << "and keeps growing";
    EXPECT_NEAR(aged.birth, spark.birth - 3 * 8 * dt, 1e-4f) << "and fading";
    EXPECT_NEAR(robot.trail.system->records[1].size, 4 * 16 * dt, 1e-4f) << "never written";
}

TEST(ZidovaSceneGLTest, EveryEmittersTrailGoesUpInOneMapAFrame)
{
    RobotWorld world("roboylscene");
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    ZidovaScene& robot = *world.scene;
    ASSERT_GE(robot.rig.emitters.size(), 2u);
    robot.emission = keyedEnvelope({{0.0f, 1.0f}});
    GLCalls::install();
    for (float t : {224.0f, 224.05f}) {
        GLCalls::start();
        world.frame(t, 0.02f);
        GLCalls::stop();
        EXPECT_EQ(mapsOf(robot.trail.system->buffer->name), 1) << t;
        EXPECT_TRUE(GLCalls::named("glBufferSubData").empty()) << t;
    }
}
