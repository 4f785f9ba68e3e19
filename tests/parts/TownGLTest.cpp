// The town's models on a real context with the built content set: one material per sub-mesh
// with its texture set bound to the program's samplers, the shared vertex array under it, and
// the sub-models (untransformed for the town, one per placement for the buildings); missing
// programs, meshes and textures log by name and never crash; the skyline's material follows
// the camera.
#include "parts/TownWorld.h"

#include "rend/Registries.h"
#include "effects/EffectFixtures.h"
#include "scene/Scene.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// Loads the content once per test on a 64×64 context and keeps the dot3 geometry program that
// every town and building material is expected to use.
struct TownGLWorld {
    // Empties the registries so the next test loads its content fresh instead of finding this
    // test's meshes, textures and programs.
    ~TownGLWorld() { clearRegistries(); }
    bool ready()
    {
        // Fails when the context is unusable or the content does not load; the caller prints the
        // GL log.
        if (!gl.ok() || !townworld::loadTownContent(HALCYON_DATA, 64, 64))
            return false;
        program = programRegistry().find("qlx/geometry_dot3");
        return program != nullptr;
    }

    GLTestContext gl;
    Program* program = nullptr;
};

// Follows the sibling chain from the first child, in the order the children were linked, so
// indexes line up with build order.
std::vector<Node*> children(const Node* node)
{
    std::vector<Node*> list;
    for (Node* child = node->firstChild.get(); child; child = child->nextSibling.get())
        list.push_back(child);
    return list;
}

// The material's textures by the sampler name the program gave each unit.
std::map<std::string, std::string> boundTextures(const Material& material)
{
    std::map<std::string, std::string> bound;
    // A material with no sampler set compares as an empty map.
    if (!material.samplerSet)
        return bound;
    // Each binding is matched against every listed sampler name. A name the program lacks is
    // skipped, and a binding on a unit that no listed name uses does not appear in the map.
    for (const SamplerBinding& binding : material.samplerSet->entries)
        for (const char* sampler : {"diffuse", "specular", "bump", "emissive", "detail",
                                    "detailbump", "skyline", "depth"}) {
            const SamplerInfo* info = material.program->findSampler(sampler);
            if (info && info->unit == binding.unit)
                bound[sampler] = binding.texture->name;
        }
    return bound;
}

// The set a sub-mesh should carry: diffuse, specular and bump come from the set name (e.g.
// "windows" gives windows-diff, windows-spec, windows-dot3), while emissive and the two detail
// textures are the same for every set.
std::map<std::string, std::string> setTextures(const std::string& set)
{
    return {{"diffuse", set + "-diff"}, {"specular", set + "-spec"}, {"bump", set + "-dot3"},
            {"emissive", "black"},      {"detail", "detail02"},      {"detailbump", "detail02-dot3"}};
}

// Only channels 0, 2 and 3 are keyed, each with a single key at beat 0, so the matrix places the
// copy at x, z and heading with every other channel left at its default.
Placement placed(float x, float z, float heading)
{
    SceneItem item;
    item.channels[0] = keyedEnvelope({{0.0f, x}});
    item.channels[2] = keyedEnvelope({{0.0f, z}});
    item.channels[3] = keyedEnvelope({{0.0f, heading}});
    Placement placement;
    placementMatrix(item, placement.matrix);
    return placement;
}

} // namespace

TEST(TownGLTest, TownAndEveryBuildingKindGetAMaterialPerSubMeshOverTheSharedArray)
{
    TownGLWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.ready()) << world.gl.logText();
    Program* program = world.program;
    // The two copies differ in position and heading, so a draw that took the wrong placement's
    // matrix would fail the exact comparison below.
    const std::vector<Placement> placements = {placed(12, 150, 0.0f), placed(-40, 90, 2.5f)};

    // Kind 0 is the town itself, built from mesh "scene"; 1 to 4 are the building kinds, each
    // built from its "buildingN" mesh.
    for (int k = 0; k <= 4; ++k) {
        const std::string meshName = k == 0 ? "scene" : "building" + std::to_string(k);
        SCOPED_TRACE(meshName);
        Ref<Group> parent = new Group();
        ASSERT_TRUE(k == 0 ? buildTown(program, parent.get())
                           : buildBuildings(k, placements, program, parent.get()));
        const Mesh* mesh = meshRegistry().find(meshName);
        ASSERT_NE(mesh, nullptr);
        const std::vector<std::string>& sets = townTextureSets(meshName);
        // One texture set per bin, and one material per bin below, in the same order as the table.
        ASSERT_EQ(mesh->bins.size(), sets.size()) << "the content's ranges follow the table";

        const std::vector<Node*> materials = children(parent.get());
        ASSERT_EQ(materials.size(), sets.size());
        VertexArrayObject* shared = nullptr;
        for (size_t i = 0; i < materials.size(); ++i) {
            SCOPED_TRACE("sub-mesh " + std::to_string(i) + " (" + sets[i] + ")");
            auto* material = dynamic_cast<Material*>(materials[i]);
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->program.get(), program);
            EXPECT_EQ(boundTextures(*material), setTextures(sets[i]));

            const std::vector<Node*> models = children(material);
            ASSERT_EQ(models.size(), 1u);
            auto* model = dynamic_cast<VAOModel*>(models[0]);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->kind, 0x103);
            // The first model's vertex array becomes the reference that every later sub-mesh's
            // model must share.
            if (!shared)
                shared = model->vertexArray.get();
            EXPECT_EQ(model->vertexArray.get(), shared) << "one vertex array per mesh";

            const std::vector<Node*> draws = children(model);
            // The town has one draw per sub-mesh; a building has one per placement, in placement
            // order, so j indexes both the draws and the placements.
            ASSERT_EQ(draws.size(), k == 0 ? 1u : placements.size());
            for (size_t j = 0; j < draws.size(); ++j) {
                auto* draw = dynamic_cast<SubModel*>(draws[j]);
                ASSERT_NE(draw, nullptr);
                EXPECT_EQ(draw->kind, 0x400);
                EXPECT_TRUE(draw->enabled);
                // Every copy of a sub-mesh draws the same index range as its bin; only the
                // transform differs.
                EXPECT_EQ(draw->range.firstIndex, mesh->bins[i].firstIndex);
                EXPECT_EQ(draw->range.indexCount, mesh->bins[i].indexCount);
                EXPECT_EQ(draw->range.highestVertex, mesh->bins[i].highestVertex);
                if (k == 0) {
                    EXPECT_EQ(draw->transform.flags, 0u) << "the town stands untransformed";
                    continue;
                }
                // The matrices are compared exactly and before any scene update, so they have to
                // come straight from the placement.
                EXPECT_EQ(draw->transform.flags, 48u);
                for (int e = 0; e < 16; ++e) {
                    EXPECT_EQ(draw->transform.localMatrix[e], placements[j].matrix[e]);
                    EXPECT_EQ(draw->transform.worldMatrix[e], placements[j].matrix[e]);
                }
            }
        }
        // A placed copy keeps its matrix through updates: both matrices are cached.
        Ref<Scene> scene = new Scene(parent.get());
        // The update at time 3 must keep the cached matrices rather than recompute them from the
        // nodes.
        scene->update(3.0f);
        if (k > 0) {
            // The first material's only model, then its second draw, which is the copy placed at
            // (-40, 90, 2.5); elements 3 and 11 of its world matrix hold that x and z.
            const Node* first = children(children(materials[0])[0])[1];
            EXPECT_EQ(first->transform.worldMatrix[3], -40.0f);
            EXPECT_EQ(first->transform.worldMatrix[11], 90.0f);
        }
    }
    // Across the town and all four kinds, no mesh, texture or sampler was reported missing.
    EXPECT_EQ(world.gl.logText().find("missing"), std::string::npos) << world.gl.logText();
}

TEST(TownGLTest, MissingContentLogsByNameAndNeverCrashes)
{
    TownGLWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.ready()) << world.gl.logText();
    Program* program = world.program;
    const std::vector<Placement> one = {placed(0, 0, 0)};
    Ref<Group> parent = new Group();

    // A mesh the registry lacks resolves to nothing: no model, one line naming it.
    ASSERT_TRUE(meshRegistry().remove("building3"));
    // The build fails before it links anything, so the parent stays empty.
    EXPECT_FALSE(buildBuildings(3, one, program, parent.get()));
    EXPECT_EQ(parent->firstChild.get(), nullptr);
    EXPECT_NE(world.gl.logText().find("buildBuildings: missing mesh building3"), std::string::npos);

    // No program, no parent, no such kind: refused by name.
    EXPECT_FALSE(buildTown(nullptr, parent.get()));
    // Each null argument is refused on its own, and each logs its own line.
    EXPECT_FALSE(buildTown(program, nullptr));
    EXPECT_NE(world.gl.logText().find("buildTown: no program for mesh scene"), std::string::npos);
    EXPECT_NE(world.gl.logText().find("buildTown: no parent for mesh scene"), std::string::npos);
    // Only kinds 1 to 4 exist, so 5 is refused and still links nothing.
    EXPECT_FALSE(buildBuildings(5, one, program, parent.get()));
    EXPECT_EQ(parent->firstChild.get(), nullptr);
    EXPECT_NE(world.gl.logText().find("buildBuildings: no building kind 5"), std::string::npos);

    // No placements: nothing to build, and that is no failure.
    EXPECT_TRUE(buildBuildings(2, {}, program, parent.get()));
    EXPECT_EQ(parent->firstChild.get(), nullptr);

    // A texture the registry lacks leaves its sampler unbound; the rest of the set is there.
    ASSERT_TRUE(textureRegistry().remove("windows-spec"));
    // Kind 2 still builds with one texture gone; its fourth sub-mesh uses the "windows" set.
    ASSERT_TRUE(buildBuildings(2, one, program, parent.get()));
    const std::vector<Node*> materials = children(parent.get());
    ASSERT_EQ(materials.size(), 4u);
    std::map<std::string, std::string> expected = setTextures("windows");
    expected.erase("specular");
    // Only the specular entry is left out; the other five samplers of the set are still bound.
    EXPECT_EQ(boundTextures(*static_cast<Material*>(materials[3])), expected);
    EXPECT_NE(world.gl.logText().find("Town: missing texture windows-spec for sampler specular"),
              std::string::npos);

    // The skyline without its mesh: null, named.
    ASSERT_TRUE(meshRegistry().remove("skyline"));
    // Zeroed coefficients are enough here, because the build stops at the missing mesh.
    const float coefficients[5] = {}, texel[2] = {};
    EXPECT_EQ(buildSkyline(parent.get(), coefficients, texel).get(), nullptr);
    EXPECT_NE(world.gl.logText().find("buildSkyline: missing mesh skyline"), std::string::npos);
    // The failed skyline linked nothing, so only the four materials from the kind 2 build remain.
    EXPECT_EQ(children(parent.get()).size(), 4u);
    unlinkTree(parent.get()); // no scene here to break the parent/child cycles
}

TEST(TownGLTest, SkylineMaterialBindsItsInputsAndFollowsTheCamera)
{
    TownGLWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    ASSERT_TRUE(world.ready()) << world.gl.logText();
    Ref<Group> overlay = new Group();
    const float coefficients[5] = {0.5f, 0.3f, -1.0f, -4.9f, 5.1f};
    const float texel[2] = {1.0f / 64, 1.0f / 64};
    Ref<Material> skyline = buildSkyline(overlay.get(), coefficients, texel);
    ASSERT_NE(skyline.get(), nullptr) << world.gl.logText();
    // The skyline material becomes the overlay group's first child.
    EXPECT_EQ(overlay->firstChild.get(), skyline.get());
    EXPECT_EQ(skyline->program.get(), programRegistry().find("qlx/skyline"));
    EXPECT_EQ(skyline->transform.flags, 65u);
    EXPECT_EQ(boundTextures(*skyline),
              (std::map<std::string, std::string>{{"skyline", "skyline"}, {"depth", "backbuffer_depth"}}));
    ASSERT_NE(skyline->uniforms.get(), nullptr);
    EXPECT_EQ(skyline->uniforms->states.size(), 2u) << "projCoeffs and viewport, bound live";

    const std::vector<Node*> models = children(skyline.get());
    ASSERT_EQ(models.size(), 1u);
    ASSERT_NE(dynamic_cast<VAOModel*>(models[0]), nullptr);
    const std::vector<Node*> draws = children(models[0]);
    ASSERT_EQ(draws.size(), 1u);
    auto* draw = dynamic_cast<SubModel*>(draws[0]);
    ASSERT_NE(draw, nullptr);
    // The single draw covers the whole first bin of the skyline mesh.
    EXPECT_EQ(draw->range.indexCount, meshRegistry().find("skyline")->bins[0].indexCount);

    // Moved to the camera: the whole subtree follows at once, every time it moves.
    for (const auto& eye : {std::array<float, 3>{30, 22, 95}, std::array<float, 3>{-5, 3, 210}}) {
        // Only the material is moved, yet the draw's world matrix updates at once with no scene
        // update. The second eye catches a matrix that was set only the first time.
        moveSkyline(skyline.get(), eye.data());
        EXPECT_EQ(draw->transform.worldMatrix[3], eye[0]);
        EXPECT_EQ(draw->transform.worldMatrix[7], eye[1]);
        EXPECT_EQ(draw->transform.worldMatrix[11], eye[2]);
    }
    EXPECT_EQ(world.gl.logText().find("missing"), std::string::npos) << world.gl.logText();
    // No scene owns this overlay, so its tree is unlinked by hand.
    unlinkTree(overlay.get());
}

TEST(TownGLTest, BothTownProgramsBuildCleanOnTheOldestContext)
{
    // The settings' lowest GL version is 3.3: the town's shaders stay within GLSL 330, and
    // their compile and link logs (warnings included, which name the shader file) stay empty.
    GLTestContext gl(3, 3, 64, 64);
    REQUIRE_GL_CONTEXT(gl);
    // Loading must succeed on a 3.3 context, which is where both programs compile and link.
    ASSERT_TRUE(townworld::loadTownContent(HALCYON_DATA, 64, 64)) << gl.logText();
    EXPECT_NE(programRegistry().find("qlx/geometry_dot3"), nullptr);
    EXPECT_NE(programRegistry().find("qlx/skyline"), nullptr);
    // Any log line that names a program under "qlx/" fails the test, warnings included.
    for (const std::string& line : gl.logLines())
        EXPECT_EQ(line.find("qlx/"), std::string::npos) << line;
    // This test has no world whose destructor would clear the registries, so it clears them
    // itself.
    clearRegistries();
}
