// The metaball part's field step on a grid laid out without GL: each ball pulses around its x
// scale and is placed relative to the grid's centre; a ball whose x scale has reached 0 adds
// nothing from then on; with a decay of 1 the field accumulates and the surface grows while the
// balls stay put.
#include "effects/EffectFixtures.h"
#include "parts/MetaScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MetaWorld {
    MetaWorld()
    {
        scene->grid = new CubeGrid();
        scene->grid->layout(16.0f);
        scene->gridDrawable = new CubeGridDrawable(scene->grid.get());
        place(scene->gridDrawable.get(), Vec3(2.0f, 1.0f, -1.0f), 1.0f);
        scene->ballStrength = 2.0f;
        scene->ballRadius = 3.0f;
    }
    ~MetaWorld() { scene->terminate(); }

    static void place(Node* node, Vec3 at, float scaleX)
    {
        node->transform.flags = UsePosition | UseScale;
        node->transform.position[0] = at.x;
        node->transform.position[1] = at.y;
        node->transform.position[2] = at.z;
        node->transform.scale[0] = scaleX;
        node->update(0.0f);
    }
    Node* addBall(Vec3 at, float scaleX)
    {
        Ref<Node> ball = new Group();
        place(ball.get(), at, scaleX);
        scene->balls.push_back(ball);
        return ball.get();
    }
    // Every lattice value of a grid, for comparing fields whole.
    static std::vector<float> field(const CubeGrid& grid)
    {
        std::vector<float> values;
        for (int32_t i = 0; i <= grid.cells; ++i)
            for (int32_t j = 0; j <= grid.cells; ++j)
                for (int32_t k = 0; k <= grid.cells; ++k)
                    values.push_back(grid.value(i, j, k));
        return values;
    }
    int32_t surfaceVertices()
    {
        std::vector<float> out(size_t(600000) * CubeGrid::floatsPerVertex);
        return scene->grid->polygoniseInto(1.0f, out.data(), 600000);
    }

    Ref<MetaScene> scene = new MetaScene();
};

TEST(MetaSceneTest, ABallIsSwitchedOffFromTheFrameItsXScaleReachesZero)
{
    MetaWorld world;
    world.scene->decay = keyedEnvelope({{0.0f, 0.0f}});
    world.addBall(Vec3(3.0f, 1.5f, -1.0f), 1.2f);
    Node* fading = world.addBall(Vec3(0.0f, 1.0f, 0.5f), 0.9f);

    // The lone ball's field as the step must add it: relative to the grid's centre, its size
    // factor the pulse of ball 0 at its height there.
    const float t = 110.25f;
    const Vec3 offset(1.0f, 0.5f, 0.0f);
    const float v = MetaScene::pulse(0, t, offset.y, 1.2f);
    CubeGrid alone;
    alone.layout(16.0f);
    alone.addBall(offset, 2.0f * v, 3.0f * v);

    world.scene->stepField(t - 0.5f);
    EXPECT_NE(MetaWorld::field(*world.scene->grid), MetaWorld::field(alone)) << "both balls on";
    MetaWorld::place(fading, Vec3(0.0f, 1.0f, 0.5f), 0.0f);
    for (float later : {t, t + 0.25f}) {
        world.scene->stepField(later);
        alone.scale(0.0f);
        const float pulse = MetaScene::pulse(0, later, offset.y, 1.2f);
        alone.addBall(offset, 2.0f * pulse, 3.0f * pulse);
        EXPECT_EQ(MetaWorld::field(*world.scene->grid), MetaWorld::field(alone)) << later;
    }
    MetaWorld::place(fading, Vec3(0.0f, 1.0f, 0.5f), -0.5f);
    world.scene->stepField(t);
    alone.scale(0.0f);
    alone.addBall(offset, 2.0f * v, 3.0f * v);
    EXPECT_EQ(MetaWorld::field(*world.scene->grid), MetaWorld::field(alone)) << "below zero too";
}

TEST(MetaSceneTest, WithADecayOfOneTheFieldAccumulatesAndTheSurfaceGrows)
{
    MetaWorld world;
    world.scene->decay = keyedEnvelope({{0.0f, 1.0f}});
    world.addBall(Vec3(2.0f, 1.0f, -1.0f), 1.0f); // at the grid's centre
    const int32_t c = world.scene->grid->cells / 2;
    world.scene->stepField(120.0f);
    const float once = world.scene->grid->value(c, c, c);
    const int32_t first = world.surfaceVertices();
    ASSERT_GT(once, 1.0f);
    ASSERT_GT(first, 0);
    world.scene->stepField(120.0f);
    world.scene->stepField(120.0f);
    EXPECT_FLOAT_EQ(world.scene->grid->value(c, c, c), 3.0f * once);
    EXPECT_GT(world.surfaceVertices(), first) << "a wider surface round the same ball";

    // A decay of 0 starts each frame afresh.
    world.scene->decay = keyedEnvelope({{0.0f, 0.0f}});
    world.scene->stepField(120.0f);
    EXPECT_FLOAT_EQ(world.scene->grid->value(c, c, c), once);
}

} // namespace
