// The scene graph without a context: local and world matrices, the camera's view, static
// caching, the link operations, controllers writing nodes, and teardown freeing every node.
#include "core/Log.h"
#include "core/Matrix.h"
#include "scene/Camera.h"
#include "scene/Controller.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Number of CountedGroup objects alive: the constructor adds one and the destructor removes one,
// so DestroyingASceneFreesEveryNode can check that tearing a scene down brought it back to zero.
// It is shared by the whole file, but only that test creates CountedGroups.
int liveNodes = 0;

// A Group that counts itself in liveNodes for as long as it exists and takes its label as its node
// name.
struct CountedGroup : Group {
    explicit CountedGroup(const char* label = "") { name = label; ++liveNodes; }
    ~CountedGroup() override { --liveNodes; }
};

// Compares all 16 elements with a 1e-5 tolerance and tags each failure with the caller's label and
// the element index, so one call reports every mismatching element rather than stopping at the
// first.
void expectMatrix(const float* actual, const float* expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
}

// Independent of the engine's helpers: column-vector product of row-major matrices.
void multiply(const float* a, const float* b, float* out)
{
    // out[4r+c] is the sum over k of a[r][k] times b[k][c]. Out is cleared and then accumulated in
    // place, so it must be a third array and never a or b. Example: multiply(translate, rs, trs)
    // keeps rs's 3×3 block and puts (1, 2, 3) in the fourth column, because rs's last row is (0,
    // 0, 0, 1).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            out[4 * r + c] = 0;
            for (int k = 0; k < 4; ++k)
                out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
        }
}

// An envelope with a single key of the given value. The tests read it back at times 0, 5 and 10
// and expect that value each time.
Ref<Envelope> constant(float value)
{
    Ref<Envelope> e = new Envelope();
    EnvelopeKey* key = new EnvelopeKey();
    key->value = value;
    e->addKey(key);
    return e;
}

// The tests rely on these values: ramp(0, 10) at t 5 gives 5, ramp(0, 1) at t 6 gives 0.6, and
// ramp(0, 2) at t 5 gives 1.
Ref<Envelope> ramp(float from, float to) // value = from at t 0, to at t 10, linear
{
    Ref<Envelope> e = new Envelope();
    for (int i = 0; i < 2; ++i) {
        EnvelopeKey* key = new EnvelopeKey();
        key->value = i ? to : from;
        key->time = i ? 10.0f : 0.0f;
        key->shape = 3;
        e->addKey(key);
    }
    return e;
}

// Concatenates the names along the nextSibling links from first on. The link tests give each node
// a one-letter name, so a result such as "acb" spells out the sibling order.
std::string chain(Node* first)
{
    std::string names;
    for (Node* n = first; n; n = n->nextSibling.get())
        names += n->name;
    return names;
}

} // namespace

// Builds one expected matrix per flag combination without the engine's helpers, preloads a
// recognisable matrix, and checks what updateLocalMatrix leaves. The case names read bit 1 as
// position, 2 as rotation, 4 as scale and 8 as pivot.
TEST(SceneTest, LocalMatrixFollowsTheFlags)
{
    const float p[3] = {1, 2, 3}, s[3] = {2, 3, 4}, pivot[3] = {0.5f, 0.25f, 1};
    // rotation (x, y, z) = (a, 0, 0) turns about Y with the engine's sign: rows (c,0,-s),(0,1,0),(s,0,c)
    const float a = 0.5f, c = std::cos(a), sn = std::sin(a);
    // With a = 0.5, c is about 0.8776 and sn about 0.4794.
    const float rotation[16] = {c, 0, -sn, 0, 0, 1, 0, 0, sn, 0, c, 0, 0, 0, 0, 1};
    const float translate[16] = {1, 0, 0, p[0], 0, 1, 0, p[1], 0, 0, 1, p[2], 0, 0, 0, 1};
    const float scale[16] = {s[0], 0, 0, 0, 0, s[1], 0, 0, 0, 0, s[2], 0, 0, 0, 0, 1};
    // Translation by minus the pivot. It is the rightmost factor, so the pivot is moved to the
    // origin before scale and rotation act.
    const float unpivot[16] = {1, 0, 0, -pivot[0], 0, 1, 0, -pivot[1], 0, 0, 1, -pivot[2], 0, 0, 0, 1};
    // Uniform scale 9 is a matrix no flag combination produces. Flags 0 shows it is kept, and
    // every other case shows it was overwritten.
    const float written[16] = {9, 0, 0, 0, 0, 9, 0, 0, 0, 0, 9, 0, 0, 0, 0, 1};

    float rs[16], trs[16], pivoted[16], rsUnpivoted[16], rsNoPosition[16];
    // rs = R·S, trs = T·R·S, pivoted = T·R·S·P^-1 and rsUnpivoted = R·S·P^-1, where P^-1 is
    // unpivot.
    multiply(rotation, scale, rs);
    multiply(translate, rs, trs);
    multiply(trs, unpivot, pivoted);
    multiply(rs, unpivot, rsUnpivoted);
    // The flags 6 expectation includes the unpivot even though bit 8 is clear, as the case's name
    // says.
    std::copy(rsUnpivoted, rsUnpivoted + 16, rsNoPosition);
    float rotationAt[16], scaleAt[16], rsAt[16];
    std::copy(rotation, rotation + 16, rotationAt);
    std::copy(scale, scale + 16, scaleAt);
    std::copy(rs, rs + 16, rsAt);
    // Rotation, scale or both, with the position written straight into the fourth column and no
    // pivot term. This equals T times each, since none of them has a translation of its own. For
    // example, rsAt's fourth column reads 1, 2, 3.
    for (float* m : {rotationAt, scaleAt, rsAt}) {
        m[3] = p[0];
        m[7] = p[1];
        m[11] = p[2];
    }

    const struct { const char* name; uint32_t flags; const float* expected; } cases[] = {
        {"0 keeps what was written", 0, written},
        {"1 position", 1, translate},
        {"2 rotation", 2, rotation},
        {"3 rotation and position", 3, rotationAt},
        {"4 scale", 4, scale},
        {"5 scale with the translation column, no pivot", 5 | 0, scaleAt},
        {"6 rotation and scale use the pivot form with zero translation", 6, rsNoPosition},
        {"7 rotation, scale, position", 7, rsAt},
        {"15 everything with the pivot", 15, pivoted},
    };
    for (const auto& k : cases) {
        // A fresh Transform per case, so no flag or matrix from an earlier case carries over.
        Transform t;
        std::copy(written, written + 16, t.localMatrix);
        std::copy(p, p + 3, t.position);
        std::copy(s, s + 3, t.scale);
        std::copy(pivot, pivot + 3, t.pivot);
        t.rotation[0] = a;
        t.flags = k.flags;
        // The flags 6 expectation has no translation part, so this case clears the position to
        // match it.
        if (k.flags == 6)
            std::fill(t.position, t.position + 3, 0.0f);
        t.updateLocalMatrix();
        expectMatrix(t.localMatrix, k.expected, k.name);
    }
}

// Root moves x by 10, the arm moves y by 5 and scales x by 2, and the camera moves z by 7. The
// arm's x scale does not touch (0, 0, 7), so the camera's world position is (10, 5, 7). Its view,
// however, is expected to invert only the camera's own translation.
TEST(SceneTest, WorldMatricesChainButTheCameraIgnoresItsParents)
{
    Ref<Group> root = new Group();
    Ref<Group> arm = new Group();
    Ref<Camera> camera = new Camera(60, 1, 100);
    // Builds root, then arm, then camera, each the only child of the node above.
    setFirstChild(root.get(), arm.get());
    setFirstChild(arm.get(), camera.get());
    root->transform.flags = UsePosition;
    root->transform.position[0] = 10;
    arm->transform.flags = UsePosition | UseScale;
    arm->transform.position[1] = 5;
    arm->transform.scale[0] = 2;
    camera->transform.flags = UsePosition;
    camera->transform.position[2] = 7;

    Scene scene(root.get());
    scene.update(0);
    // camera world position: root(10,0,0) + arm(0,5,0) + arm scale applied to (0,0,7)
    EXPECT_NEAR(camera->transform.worldPosition[0], 10, 1e-5f);
    EXPECT_NEAR(camera->transform.worldPosition[1], 5, 1e-5f);
    EXPECT_NEAR(camera->transform.worldPosition[2], 7, 1e-5f);
    // ... but its view undoes only its own local matrix
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -7, 0, 0, 0, 1};
    expectMatrix(camera->view, view, "camera view");
}

TEST(SceneTest, CachingKeepsAnimatedNodesLiveAndStaticChildrenFollowThem)
{
    ScopedWorkDir work;
    // The log writes log.txt inside the scoped working directory, and the cache counts that
    // cacheStaticTransforms writes are read back from it at the end.
    Log::instance()->open();
    Ref<Group> root = new Group();
    Ref<Group> staticChild = new Group();
    Ref<Group> animated = new Group();
    Ref<Group> childOfAnimated = new Group();
    setFirstChild(root.get(), staticChild.get());
    // Appended, so root's children are staticChild then animated.
    addChild(root.get(), animated.get(), true);
    setFirstChild(animated.get(), childOfAnimated.get());
    animated->transform.flags = UsePosition | Animated;
    animated->addController(new PositionController(ramp(0, 10).get(), constant(0).get(),
                                                   constant(0).get()));
    childOfAnimated->transform.flags = UsePosition;
    childOfAnimated->transform.position[1] = 1;

    Scene scene(root.get());
    // Of the four nodes, all but the Animated one get a cached local matrix. World matrices are
    // cached only where no ancestor animates, which leaves root and staticChild. childOfAnimated
    // keeps LocalCached without WorldCached.
    scene.cacheStaticTransforms();
    EXPECT_EQ(scene.nodeCount, 4);
    EXPECT_EQ(scene.cachedLocalCount, 3);
    EXPECT_EQ(scene.cachedWorldCount, 2) << "root and its static child";
    EXPECT_TRUE(childOfAnimated->transform.flags & LocalCached);
    EXPECT_FALSE(childOfAnimated->transform.flags & WorldCached);

    childOfAnimated->transform.position[1] = 100; // ignored from now on
    scene.update(5);
    // At t 5 the ramp puts animated at x 5. The child still sits 1 above it, because its cached
    // local matrix kept the position it had when cached, not the 100 written later.
    EXPECT_NEAR(childOfAnimated->transform.worldPosition[0], 5, 1e-5f);
    EXPECT_NEAR(childOfAnimated->transform.worldPosition[1], 1, 1e-5f);
    scene.update(10);
    EXPECT_NEAR(childOfAnimated->transform.worldPosition[0], 10, 1e-5f);

    // Exactly the two lines cacheStaticTransforms wrote; the first keeps its trailing blank.
    const auto lines = readLines("log.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Scene node count : 4 ");
    EXPECT_EQ(lines[1], "Cached node transforms - local:3 world:2");
    // Closes the log so the next test that opens one starts fresh.
    Log::destroy();
}

TEST(SceneTest, LinkOperationsPlaceNodesWhereSceneFilesExpectThem)
{
    Ref<Group> parent = new Group();
    auto named = [](const char* n) { Ref<Node> g = new Group(); g->name = n; return g; };
    Ref<Node> a = named("a"), b = named("b"), c = named("c"), d = named("d"), e = named("e");

    // Without append, the first call makes a the first child and each later call inserts right
    // after the first child. That is how b ends up last, giving "acb".
    addChild(parent.get(), a.get(), false);
    addChild(parent.get(), b.get(), false); // without append, the second child lands second...
    addChild(parent.get(), c.get(), false); // ...and so does the third
    EXPECT_EQ(chain(parent->firstChild.get()), "acb");
    // With append, d goes after the current last sibling.
    addChild(parent.get(), d.get(), true);
    EXPECT_EQ(chain(parent->firstChild.get()), "acbd");
    for (Node* n = parent->firstChild.get(); n; n = n->nextSibling.get())
        EXPECT_EQ(n->parent.get(), parent.get());

    // A new first child takes the old children under its deepest first-child descendant.
    Ref<Node> f = named("f");
    // e's deepest first-child descendant is f. Making e the parent's first child therefore moves
    // the whole old chain a c b d under f and leaves e alone at the top.
    setFirstChild(e.get(), f.get());
    setFirstChild(parent.get(), e.get());
    EXPECT_EQ(chain(parent->firstChild.get()), "e");
    EXPECT_EQ(chain(f->firstChild.get()), "acbd");
    // a heads the moved chain and is re-parented to f, while c, b and d keep their old parent
    // pointer.
    EXPECT_EQ(a->parent.get(), f.get());
    EXPECT_EQ(c->parent.get(), parent.get()) << "only the moved node's parent link changes";

    // Inserting a chain after a node carries the chain's parent and keeps what followed.
    Ref<Node> x = named("x"), y = named("y");
    // A two-node chain x then y, inserted after a. The sequence becomes a x y followed by what
    // came after a, and y takes a's parent f just as x does.
    x->nextSibling = y;
    addSibling(a.get(), x.get(), false);
    EXPECT_EQ(chain(a.get()), "axycbd");
    EXPECT_EQ(y->parent.get(), f.get());

    // Break the cycles the links made so the handles above free everything.
    Scene teardown(parent.get());
}

TEST(SceneTest, DestroyingASceneFreesEveryNode)
{
    {
        // One root plus 50 children, each carrying three appended grandchildren: 1 + 50 × 4 = 201
        // counted nodes. The children alternate between append and insert after the first child.
        Ref<Scene> scene = new Scene(new CountedGroup("root"));
        Node* root = scene->root.get();
        for (int i = 0; i < 50; ++i) {
            // The handle goes out of scope at the end of each pass, leaving the child reachable
            // only through the tree.
            Ref<Node> child = new CountedGroup();
            addChild(root, child.get(), i % 2 == 0);
            for (int j = 0; j < 3; ++j)
                addChild(child.get(), new CountedGroup(), true);
            child->addController(new StartStopController(0, 1));
        }
        EXPECT_EQ(liveNodes, 1 + 50 * 4);
        // Runs the start/stop controllers once before teardown.
        scene->update(0.5f);
    }
    // Leaving the block dropped the only handle to the scene, so every counted node must be gone
    // by now.
    EXPECT_EQ(liveNodes, 0);
}

// One node is reused across the controllers, so each check reads only the fields the controller
// just called is expected to write.
TEST(SceneTest, ControllersWriteTheirNodes)
{
    const float pi = 3.1415927f;
    Ref<Group> node = new Group();
    RotationController rotation(constant(0.1f).get(), constant(0.2f).get(), constant(0.3f).get());
    // RotationController stores the negated envelope values.
    rotation.update(node.get(), 0);
    EXPECT_FLOAT_EQ(node->transform.rotation[0], -0.1f);
    EXPECT_FLOAT_EQ(node->transform.rotation[1], -0.2f);
    EXPECT_FLOAT_EQ(node->transform.rotation[2], -0.3f);

    CameraController camera(constant(1).get(), constant(2).get(), constant(3).get(),
                            constant(0.1f).get(), constant(0.2f).get(), constant(0.3f).get());
    // CameraController takes positions as read, turns the first angle round to pi minus its value,
    // and keeps the other two angles unnegated.
    camera.update(node.get(), 0);
    EXPECT_FLOAT_EQ(node->transform.position[2], 3);
    EXPECT_FLOAT_EQ(node->transform.rotation[0], pi - 0.1f);
    EXPECT_FLOAT_EQ(node->transform.rotation[1], 0.2f);
    EXPECT_FLOAT_EQ(node->transform.rotation[2], 0.3f);

    PositionRotationController both(constant(1).get(), constant(2).get(), constant(3).get(),
                                    constant(0.4f).get(), constant(0.5f).get(), constant(0.6f).get());
    // PositionRotationController takes positions as read and negates the angles.
    both.update(node.get(), 0);
    EXPECT_FLOAT_EQ(node->transform.position[1], 2);
    EXPECT_FLOAT_EQ(node->transform.rotation[2], -0.6f);

    // Shown on the closed interval from 2 to 4: t 2 and t 4 count as shown, while 1.99 and 4.01 do
    // not.
    StartStopController startStop(2, 4);
    const struct { float time; bool shown; } times[] = {
        {1.99f, false}, {2, true}, {3, true}, {4, true}, {4.01f, false}};
    for (const auto& t : times) {
        startStop.update(node.get(), t.time);
        EXPECT_EQ(node->enabled, t.shown) << "t = " << t.time;
    }

    ObjectDissolveController dissolve(ramp(0, 1).get());
    dissolve.update(node.get(), 5); // 0.5 is not above one half
    EXPECT_TRUE(node->enabled);
    // At t 6 the ramp reads 0.6, which is above one half, so the node is hidden.
    dissolve.update(node.get(), 6);
    EXPECT_FALSE(node->enabled);

    const float white[3] = {1, 1, 1};
    Ref<PointLight> light = new PointLight(white, 1, 10);
    LightIntensityController intensity(ramp(0, 2).get());
    // ramp(0, 2) at t 5 reads 1, and that becomes the light's intensity.
    intensity.update(light.get(), 5);
    EXPECT_FLOAT_EQ(light->intensity, 1);
    EXPECT_EQ(light->kind, 0x801);
}

// A node riding another through ClockParentTransform (the clock's wave-3 nodes on the clock's
// parent), with a child under it, in a tree cached as the parts cache theirs: both follow the
// source on every frame rather than keeping the matrices they had when the tree was cached.
TEST(SceneTest, NodesRidingAnotherFollowItEveryFrameWithCachingOn)
{
    ScopedWorkDir work;
    Log::instance()->open();
    Ref<Group> root = new Group();
    Ref<Group> source = new Group();
    Ref<Group> rider = new Group();
    Ref<Group> riderChild = new Group();
    setFirstChild(root.get(), source.get());
    addChild(root.get(), rider.get(), true);
    setFirstChild(rider.get(), riderChild.get());
    // The source moves along x with ramp(0, 10) and sits at y 2. The rider sets no Use flags of
    // its own and follows the source through ClockParentTransform.
    source->transform.flags = UsePosition | Animated;
    source->addController(new PositionController(ramp(0, 10).get(), constant(2).get(),
                                                 constant(0).get()));
    rider->addController(new ClockParentTransform(source.get()));
    riderChild->transform.flags = UsePosition;
    riderChild->transform.position[2] = 1;

    Scene scene(root.get());
    scene.cacheStaticTransforms();
    for (float t : {0.0f, 5.0f, 10.0f}) {
        scene.update(t);
        // After caching, the rider's flags are exactly LocalCached and WorldCached. Even so, its
        // world position and its child's must track the source at t 0, 5 and 10, with the child
        // adding its own z of 1 to the source's (t, 2, 0).
        EXPECT_EQ(rider->transform.flags, uint32_t(LocalCached | WorldCached));
        EXPECT_NEAR(rider->transform.worldPosition[0], t, 1e-5f) << t;
        EXPECT_NEAR(riderChild->transform.worldPosition[0], t, 1e-5f) << t;
        EXPECT_NEAR(riderChild->transform.worldPosition[1], 2, 1e-5f) << t;
        EXPECT_NEAR(riderChild->transform.worldPosition[2], 1, 1e-5f) << t;
    }
    Log::destroy();
}
