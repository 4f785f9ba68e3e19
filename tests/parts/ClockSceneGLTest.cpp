// The clock part on the built content set: only the active wave is rewritten, so at 180 wave 2
// starts and wave 1 keeps what 179.99 wrote; the voxel switch shows the sources at exactly one
// half and the cubes above it; wave 3, once captured, stays hidden while the sources come back;
// wave 3's tubes and particles ride the clock's parent exactly once.
#include "effects/EffectFixtures.h"
#include "parts/ClockScene.h"
#include "parts/PartWorld.h"
#include "scene/Controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct ClockWorld : TypedPartWorld<ClockScene> {
    ClockWorld() : TypedPartWorld("clockscene") {}
    std::vector<float> stored(int32_t wave) const
    {
        const ShapeExtrude& extrusion = *scene->extrusions[wave];
        std::vector<float> vertices(size_t(extrusion.vertexCount) * ShapeExtrude::floatsPerVertex);
        extrusion.mesh->vertexBuffer->bind();
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(float)),
                           vertices.data());
        extrusion.mesh->vertexBuffer->unbind();
        return vertices;
    }
    // What the growth rule writes for a wave at t.
    std::vector<float> grown(int32_t wave, float t) const
    {
        ShapeExtrude& extrusion = *scene->extrusions[wave];
        std::vector<float> vertices(size_t(extrusion.vertexCount) * ShapeExtrude::floatsPerVertex);
        extrusion.writeAll(t, vertices.data());
        return vertices;
    }
    Node* wave3Particles() const
    {
        Node* node = scene->particleNode->firstChild.get();
        for (int k = 0; k < 2 && node; ++k)
            node = node->nextSibling.get();
        return node;
    }
    bool sourcesShown() const
    {
        bool shown = !scene->voxels.capture.sources.empty();
        for (const Ref<Drawable>& source : scene->voxels.capture.sources)
            shown = shown && source->enabled;
        return shown;
    }
};

// Moves a node by a fixed offset from where it stood when attached (the clock's parent only
// turns, so nothing else writes its position).
class Shift : public Controller {
public:
    static void attach(Node* node, Vec3 by)
    {
        const float* p = node->transform.position;
        node->transform.flags |= UsePosition;
        node->addController(new Shift(Vec3(p[0] + by.x, p[1] + by.y, p[2] + by.z)));
    }
    explicit Shift(Vec3 at) : at(at) {}
    void update(Node* node, float) override
    {
        node->transform.position[0] = at.x;
        node->transform.position[1] = at.y;
        node->transform.position[2] = at.z;
    }
    Vec3 at;
};

void expectMatrixEq(const float* actual, const float* expected, const char* what)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-4f) << what << " [" << k << "]";
}

} // namespace

TEST(ClockSceneGLTest, At180Wave2StartsAndWave1KeepsWhat17999Wrote)
{
    ClockWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    const std::vector<float> built2 = world.stored(1);

    world.frame(179.99f, 0.01f);
    const std::vector<float> wave1 = world.stored(0);
    EXPECT_EQ(wave1, world.grown(0, 179.99f)) << "wave 1 grows up to 179.99";
    EXPECT_NE(wave1, world.grown(0, 180.0f)) << "the paths still grow at 179.99";
    EXPECT_EQ(world.stored(1), built2) << "wave 2 untouched before its beat";

    for (float t : {180.0f, 181.0f}) {
        world.frame(t, 0.01f);
        EXPECT_EQ(world.stored(0), wave1) << "wave 1 stays as last written, at " << t;
        EXPECT_EQ(world.stored(1), world.grown(1, t)) << "wave 2 is the one rewritten, at " << t;
    }
    EXPECT_NE(world.stored(1), built2) << "wave 2 has grown by 181";
}

TEST(ClockSceneGLTest, TheVoxelSwitchShowsTheSourcesAtOneHalfAndWave3StaysHiddenOnceCaptured)
{
    ClockWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
    ClockScene& clock = *world.scene;

    clock.voxels.voxelSwitch = keyedEnvelope({{0.0f, 0.5f}});
    world.frame(190.0f, 0.02f);
    EXPECT_TRUE(world.sourcesShown()) << "exactly one half shows the geometry";
    EXPECT_FALSE(clock.voxels.cubeMaterial->enabled);

    clock.voxels.voxelSwitch = keyedEnvelope({{0.0f, 0.5001f}});
    world.frame(190.5f, 0.02f);
    EXPECT_FALSE(world.sourcesShown());
    EXPECT_TRUE(clock.voxels.cubeMaterial->enabled);
    EXPECT_TRUE(clock.extrusionDrawables[2]->enabled) << "wave 3 is captured only after 196";

    world.frame(197.0f, 0.02f);
    EXPECT_FALSE(clock.extrusionDrawables[2]->enabled) << "wave 3 shows as cubes";

    clock.voxels.voxelSwitch = keyedEnvelope({{0.0f, 0.0f}});
    for (float t : {197.5f, 200.0f}) {
        world.frame(t, 0.02f);
        EXPECT_TRUE(world.sourcesShown()) << t;
        EXPECT_FALSE(clock.voxels.cubeMaterial->enabled) << t;
        EXPECT_FALSE(clock.extrusionDrawables[2]->enabled) << "hidden for good, at " << t;
    }
}

// Two runs to the same beat, the second with the parent shifted: wave 3's vertices are written
// in the parent's space (the same bytes) and its tubes' and particles' nodes carry the parent
// (shifted by the offset once), so what is drawn moves by exactly the offset.
TEST(ClockSceneGLTest, ShiftingTheClocksParentMovesWave3ByExactlyTheShift)
{
    const Vec3 offset(3.0f, -1.5f, 7.25f);
    struct Seen {
        std::vector<float> vertices;
        float tubes[16], particles[16], parent[16];
    } seen[2];
    for (int run = 0; run < 2; ++run) {
        ClockWorld world;
        REQUIRE_GL_CONTEXT(world.gl);
        ASSERT_TRUE(world.loaded && world.start()) << world.gl.logText();
        ClockScene& clock = *world.scene;
        if (run == 1)
            Shift::attach(clock.clockParent.get(), offset);
        Node* particles = world.wave3Particles();
        ASSERT_NE(particles, nullptr);
        // The parent turns from 198: the riders follow it on every frame, caching on.
        for (float t : {199.0f, 203.0f, 206.0f}) {
            world.frame(t, 0.02f);
            for (const Node* rider : {static_cast<const Node*>(clock.extrusionModels[2].get()),
                                      static_cast<const Node*>(particles)})
                expectMatrixEq(rider->transform.worldMatrix,
                               clock.clockParent->transform.worldMatrix, "rider at 199..206");
        }
        seen[run].vertices = world.stored(2);
        std::memcpy(seen[run].tubes, clock.extrusionModels[2]->transform.worldMatrix, 64);
        std::memcpy(seen[run].particles, particles->transform.worldMatrix, 64);
        std::memcpy(seen[run].parent, clock.clockParent->transform.worldMatrix, 64);
    }
    EXPECT_EQ(seen[1].vertices, seen[0].vertices) << "the parent does not reach the path";
    float expected[16];
    std::memcpy(expected, seen[0].parent, 64);
    expected[3] += offset.x; // row-major: the translation ends the rows
    expected[7] += offset.y;
    expected[11] += offset.z;
    expectMatrixEq(seen[1].parent, expected, "parent");
    expectMatrixEq(seen[1].tubes, expected, "tubes");
    expectMatrixEq(seen[1].particles, expected, "particles");
}
