// Drawing a scene on a real context: what render visits (enabled flags, layer masks, state
// nodes wrapping subtrees), the object matrices a program receives, and materials around
// subtrees (nesting, the override pass, live uniforms).
#include "core/Matrix.h"
#include "scene/Material.h"
#include "rend/ShaderFixtures.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Order of draws and state apply/restore during one render: a Probe adds its name, a Wrapper adds
// its name with "+" on apply and "-" on restore.
std::vector<std::string> visits;

// Records what the device holds when it is drawn.
struct Probe : Drawable {
    explicit Probe(const char* label, uint32_t mask = 0) { name = label; layerMask = mask; }
    // Copies what the device holds at draw time, since the tests read it after render has
    // finished; modelView takes all 16 floats of the model-view slot.
    void draw(Device* device, float) override
    {
        visits.push_back(name);
        blend = device->blendCache;
        program = device->currentProgram.get();
        programBinding = device->programBindingEnabled;
        std::copy(device->matrices4[ModelViewMatrix], device->matrices4[ModelViewMatrix] + 16, modelView);
    }
    BlendState blend;
    Program* program = nullptr;
    // Starts true, so a false value can only come from a draw made while binding was locked.
    bool programBinding = true;
    float modelView[16] = {};
};

// A state node that records when it is applied and restored, showing which drawn nodes it wraps.
struct Wrapper : State {
    explicit Wrapper(const char* label, uint32_t mask = 0) { name = label; layerMask = mask; }
    void apply(StateSet*) override { visits.push_back(name + "+"); }
    void restore(StateSet*) override { visits.push_back(name + "-"); }
};

// Joins the visits with single spaces, e.g. "W+ a W-".
std::string joined()
{
    std::string text;
    for (const std::string& v : visits)
        text += (text.empty() ? "" : " ") + v;
    return text;
}

// Blending on for draw buffer 1 with destination factor one; only the source factor varies, so the
// material whose state reached a Probe can be told apart.
BlendState additive(int32_t factor)
{
    BlendState s;
    s.enabled = true;
    s.drawBufferMask = 1;
    s.sourceColor = factor;
    s.destinationColor = BlendOne;
    return s;
}

} // namespace

// A context with the object program built, a device and a state set over it. Members go in
// reverse order, so the device is released while its context still exists.
class SceneGLTest : public ::testing::Test {
protected:
    // Each test gets a fresh device and state set, plus the program built from "scene/object";
    // without a GL context the test does not go on.
    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(world.gl);
        program = world.twoStage("scene/object");
        ASSERT_NE(program, nullptr) << world.gl.logText();
        device = new Device();
        states = new StateSet(device.get());
    }

    ProgramWorld world;
    Program* program = nullptr;
    Ref<Device> device;
    Ref<StateSet> states;
};

TEST_F(SceneGLTest, RenderSkipsDisabledSubtreesAndMaskedLayers)
{

    // root: wrapper W (layer 1) { a (layer 1), hidden H { b } }, c (layer 2) { d (layer 1) }
    Ref<Group> root = new Group();
    Ref<Wrapper> w = new Wrapper("W", 1);
    Ref<Group> hidden = new Group();
    hidden->name = "H";
    hidden->enabled = false;
    Ref<Probe> c = new Probe("c", 2);
    setFirstChild(root.get(), w.get());
    addChild(w.get(), new Probe("a", 1), true);
    addChild(w.get(), hidden.get(), true);
    addChild(hidden.get(), new Probe("b", 1), true);
    addChild(root.get(), c.get(), true);
    addChild(c.get(), new Probe("d", 1), true);
    Ref<Wrapper> skippedState = new Wrapper("S");
    skippedState->enabled = false;
    // A disabled state node added last on the root; its "S+" and "S-" appear in no expected
    // string.
    addChild(root.get(), skippedState.get(), true);

    Scene scene(root.get());
    scene.update(0);
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const struct { uint32_t mask; const char* expected; } cases[] = {
        {0, "W+ a W- c d"},   // mask 0 draws every enabled node; a disabled state is not applied
        {1, "W+ a W-"},       // c's mask misses, so d is hidden with it
        {2, "c"},             // the root group has mask 0 but is walked through...
    };
    // Set after the table but before any render: 3 covers layers 1 and 2, so the root passes masks
    // 1 and 2 as well as 0.
    root->layerMask = 3;      // ...because it matches every mask tested
    for (const auto& k : cases) {
        visits.clear();
        scene.render(view, states.get(), k.mask);
        EXPECT_EQ(joined(), k.expected) << "mask " << k.mask;
    }
}

TEST_F(SceneGLTest, DrawablesReceiveTheMatricesTheirProgramDeclares)
{
    // The object program declares a model-view matrix but no world matrix, so the test checks what
    // a declared slot receives.
    EXPECT_TRUE(program->standardUniformBits & (1u << ModelViewMatrix));
    EXPECT_FALSE(program->standardUniformBits & (1u << WorldMatrix));

    Ref<Group> root = new Group();
    Ref<Probe> probe = new Probe("p");
    setFirstChild(root.get(), probe.get());
    // The flag makes the position take part in the object's transform.
    probe->transform.flags = UsePosition;
    probe->transform.position[0] = 3;
    Scene scene(root.get());
    scene.update(0);
    // Bound before render so the matrices the program declares are computed for it.
    device->setProgram(program);

    float view[16];
    mat4Translation(0, 0, -10, view);
    scene.render(view, states.get(), 0);
    // The translation sits in elements 3, 7 and 11: object x 3 plus view z -10 gives (3, 0, -10);
    // the inverse view moves z by +10.
    EXPECT_FLOAT_EQ(probe->modelView[3], 3);
    EXPECT_FLOAT_EQ(probe->modelView[11], -10);
    // The view's own slots are stored for programs bound later.
    EXPECT_FLOAT_EQ(device->matrices4[ViewMatrixInverse][11], 10);
}

TEST_F(SceneGLTest, NestedMaterialsRestoreTheOuterState)
{

    MaterialBuilder builder;
    builder.setProgram(program);
    builder.begin(false, false);
    builder.setBlendState(additive(BlendSourceAlpha));
    Ref<Material> outer = builder.finish();
    builder.begin(false, false);
    builder.setBlendState(additive(BlendDestinationColor));
    Ref<Material> inner = builder.finish();

    Ref<Probe> insideInner = new Probe("in"), afterInner = new Probe("after");
    // outer { inner { in }, after }: "after" is drawn once the inner material has been restored.
    setFirstChild(outer.get(), inner.get());
    addChild(outer.get(), afterInner.get(), true);
    setFirstChild(inner.get(), insideInner.get());
    Scene scene(outer.get());
    scene.update(0);
    // Reset before drawing so blend and program start from the default state.
    states->reset();
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    scene.render(view, states.get(), 0);

    // Inside, the source factor is the inner material's; after the inner one ends, it is the
    // outer's again.
    EXPECT_EQ(insideInner->blend.sourceColor, 8);
    EXPECT_EQ(afterInner->blend.sourceColor, 2) << "leaving the inner material re-applies the outer";
    EXPECT_EQ(afterInner->program, program);
    EXPECT_FALSE(device->blendCache.enabled) << "the default state is back after the tree";
    EXPECT_EQ(states->programStack.size(), 0u);
}

TEST_F(SceneGLTest, OverridePassUsesOverrideProgramsAndLocksBinding)
{
    Program* normal = program;
    Program* shadow = world.twoStage("scene/shadow");
    ASSERT_NE(shadow, nullptr) << world.gl.logText();

    Ref<Material> caster = new Material();
    caster->setProgram(normal);
    // Only the caster has an override program; plain and plain2 do not.
    caster->overrideProgram = shadow;
    Ref<Material> plain = new Material(); // no override program
    plain->setProgram(normal);
    plain->setBlendState(additive(BlendSourceAlpha));
    Ref<Probe> underCaster = new Probe("caster"), underPlainInside = new Probe("plain-inside"),
               underPlainOnly = new Probe("plain-only");

    // root { caster { plain { p1 } }, plain2 { p2 } }
    Ref<Group> root = new Group();
    Ref<Material> plain2 = new Material();
    plain2->setProgram(normal);
    setFirstChild(root.get(), caster.get());
    setFirstChild(caster.get(), plain.get());
    setFirstChild(plain.get(), underPlainInside.get());
    addChild(root.get(), plain2.get(), true);
    setFirstChild(plain2.get(), underPlainOnly.get());
    Scene scene(root.get());
    scene.update(0);

    states->reset();
    // Override pass: the caster binds its override program; the checks below show what the
    // materials without one do.
    states->overridePass = true;
    visits.clear();
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    scene.render(view, states.get(), 0);

    EXPECT_EQ(underPlainInside->program, shadow) << "a nested material cannot replace the override";
    EXPECT_FALSE(underPlainInside->programBinding) << "binding is locked inside the override";
    EXPECT_FALSE(underPlainInside->blend.enabled) << "a material without override pushes nothing";
    EXPECT_EQ(visits.back(), "plain-only") << "still walked and drawn";
    EXPECT_NE(underPlainOnly->program, normal) << "with nothing of its own applied";
    EXPECT_TRUE(device->programBindingEnabled) << "the outer material unlocks on restore";
    EXPECT_TRUE(states->programStack.empty());

    // Same scene with the pass off: the nested material's program and blend come back.
    states->overridePass = false;
    visits.clear();
    scene.render(view, states.get(), 0);
    EXPECT_EQ(underPlainInside->program, normal);
    EXPECT_TRUE(underPlainInside->blend.enabled);
}

TEST_F(SceneGLTest, UniformBindingsSendTheCurrentValue)
{

    float level = 0.25f;
    float tint[3] = {1, 0.5f, 0.25f};
    MaterialBuilder builder;
    builder.setProgram(program);
    builder.begin(false, true);
    EXPECT_TRUE(builder.addFloat("level", 1, &level));
    EXPECT_TRUE(builder.addVector3("tint", tint));
    // A name the program does not declare is refused and adds no binding, so only two remain.
    EXPECT_FALSE(builder.addFloat("nonexistent", 1, &level));
    Ref<Material> material = builder.finish();
    ASSERT_EQ(material->uniforms->states.size(), 2u);
    EXPECT_NE(dynamic_cast<FloatUniformState*>(material->uniforms->states[0].get()), nullptr);

    const GLint location = glGetUniformLocation(program->object, "level");
    // Applies the material, reads the uniform back from GL, then restores; the reset first keeps
    // state left by the previous call from carrying over.
    auto sent = [&] {
        states->reset();
        material->apply(states.get());
        // Starts at -1 so a read that did not happen shows.
        GLfloat value = -1;
        glGetUniformfv(program->object, location, &value);
        material->restore(states.get());
        return value;
    };
    EXPECT_FLOAT_EQ(sent(), 0.25f);
    level = 0.75f; // no rebuild: the binding reads the value on every apply
    EXPECT_FLOAT_EQ(sent(), 0.75f);
    // None of the applies, reads or restores left a GL error in the log.
    EXPECT_EQ(world.gl.logText().find("GL_INVALID"), std::string::npos) << world.gl.logText();
}
