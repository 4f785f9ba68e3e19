// Mesh loads that need no GL: software meshes (vertex records, triangle planes, widened
// indices), what the GPU and software loads keep or discard on a broken file, and the mesh
// registry. GPU loads that fail do so before any buffer is made.
#include "LoggedWorkDir.h"
#include "MeshFixtures.h"

#include "rend/Registries.h"
#include "rend/RAWMeshLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The base is built first, so the working directory and the log exist before the loader. The
// loader member is destroyed before the base, so it goes before the log closes.
struct LoaderWorld : LoggedWorkDir {
    RAWMeshLoader loader;
};

// Checks both link tables of a vertex or triangle. Every entry must be -1 and the count 0, which
// is the state before anything links them.
void expectLinksCleared(const MeshLinks (&links)[2], const std::string& what)
{
    for (const MeshLinks& table : links) {
        for (int32_t link : table.links)
            EXPECT_EQ(link, -1) << what;
        EXPECT_EQ(table.count, 0) << what;
    }
}

} // namespace

TEST(MeshLoaderTest, SoftwareVerticesUnpackThePresentAttributes)
{
    LoaderWorld world;
    MeshFile file;
    file.flags = 0x1f;
    // For flags 0x1f this is one 52-byte vertex: position 1,2,3, normal 0,1,0, tangent 1,0,0,-1
    // and texture coordinate 0.5,0.25 as floats, then four colour bytes.
    file.vertexBytes = floatBytes({1, 2, 3, 0, 1, 0, 1, 0, 0, -1, 0.5f, 0.25f});
    const uint8_t colour[4] = {10, 20, 30, 40};
    file.vertexBytes.insert(file.vertexBytes.end(), colour, colour + 4);
    // With only one vertex, every index must be 0 and the bin's highest vertex 0, or the parse
    // would refuse the file as out of range.
    file.indices = {0, 0, 0};
    file.bins = {{0, 0, 3, 0, 0, 4}};
    file.write("all.rmsh");
    MeshFile sparse; // position and texture coordinate only
    sparse.write("sparse.rmsh");

    Ref<SoftwareMesh> all = world.loader.loadSoftware("all.rmsh");
    Ref<SoftwareMesh> few = world.loader.loadSoftware("sparse.rmsh");
    ASSERT_TRUE(all);
    ASSERT_TRUE(few);
    ASSERT_EQ(all->vertices.size(), 1u);
    const SoftwareVertex& v = all->vertices[0];
    EXPECT_EQ(std::vector<float>(v.position, v.position + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(v.normal, v.normal + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(std::vector<float>(v.tangent, v.tangent + 4), (std::vector<float>{1, 0, 0, -1}));
    EXPECT_EQ(std::vector<float>(v.texcoord, v.texcoord + 2), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(std::vector<uint8_t>(v.colour, v.colour + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
    expectLinksCleared(v.links, "vertex");

    ASSERT_EQ(few->vertices.size(), 4u);
    // Vertex 2 is the quad's corner (1,1), whose texture coordinate is the shared (0.25, 0.75).
    const SoftwareVertex& s = few->vertices[2];
    EXPECT_EQ(std::vector<float>(s.position, s.position + 3), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(std::vector<float>(s.texcoord, s.texcoord + 2), (std::vector<float>{0.25f, 0.75f}));
    // Absent attributes are zero, not whatever the memory held.
    EXPECT_EQ(std::vector<float>(s.normal, s.normal + 3), (std::vector<float>{0, 0, 0}));
    // The file's 2-byte indices come back widened to 32 bits in the same order.
    EXPECT_EQ(few->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(few->bins.size(), 1u);
    EXPECT_EQ(few->bins[0].indexCount, 6);
    EXPECT_TRUE(world.log().empty());
}

// p·n + d is 0 on each plane. A repeated corner has no plane and keeps zeros instead of NaN;
// the two indices after the last whole triple make no triangle.
TEST(MeshLoaderTest, SoftwareTrianglesCarryTheirUnitNormalAndPlaneDistance)
{
    LoaderWorld world;
    MeshFile file;
    file.flags = MeshPosition;
    file.vertexBytes = floatBytes({0, 0, 1, 1, 0, 1, 0, 1, 1,   // flat at z = 1, facing +z
                                   1, 0, 0, 0, 1, 0, 0, 0, 1}); // the plane x + y + z = 1
    file.indexSize = 4;
    // Eleven indices give three whole triples, the third repeating corner 0; the trailing 2 and 3
    // are left over. The bin covers nine indices over vertices 0 to 5.
    file.indices = {0, 1, 2, 3, 4, 5, 0, 1, 0, 2, 3};
    file.bins = {{0, 0, 9, 0, 5, 4}};
    file.write("planes.rmsh");

    Ref<SoftwareMesh> mesh = world.loader.loadSoftware("planes.rmsh");
    ASSERT_TRUE(mesh);
    const float third = 1.0f / std::sqrt(3.0f);
    const struct {
        const char* name;
        uint32_t corners[3];
        float normal[3];
        // The distance is d in p·n + d = 0. For the plane z = 1 with n = (0,0,1), d is -1. For x +
        // y + z = 1 with n = (1,1,1)/√3, d is -1/√3.
        float distance;
    } expected[] = {
        {"facing +z", {0, 1, 2}, {0, 0, 1}, -1},
        {"tilted", {3, 4, 5}, {third, third, third}, -third},
        {"degenerate", {0, 1, 0}, {0, 0, 0}, 0},
    };
    ASSERT_EQ(mesh->triangles.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
        const SoftwareTriangle& triangle = mesh->triangles[t];
        const auto& e = expected[t];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(triangle.indices[i], e.corners[i]) << e.name;
            EXPECT_NEAR(triangle.normal[i], e.normal[i], 1e-6f) << e.name;
        }
        EXPECT_NEAR(triangle.distance, e.distance, 1e-6f) << e.name;
        expectLinksCleared(triangle.links, e.name);
    }
}

// Only the wrong bin version lets the software load return a mesh, holding the vertices, indices
// and triangles read before the bins. The wrong bin magic and the wrong index version make both
// loads null.
TEST(MeshLoaderTest, AWrongBinVersionKeepsTheSoftwareMeshReadSoFarAndNothingElse)
{
    const struct {
        const char* name;
        std::function<void(MeshFile&)> change;
        bool software;
        std::string line;
    } cases[] = {
        {"bin version", [](MeshFile& f) { f.binVersion = 0x0102; }, true,
         "Invalid index-bin header version"},
        {"bin magic", [](MeshFile& f) { f.binMagic = "NIBI"; }, false,
         "Invalid index-bin header at pos 128"},
        {"index version", [](MeshFile& f) { f.indexVersion = 0x0102; }, false,
         "Invalid index header version"},
    };
    for (const auto& c : cases) {
        LoaderWorld world;
        MeshFile file;
        c.change(file);
        file.write("quad.rmsh");
        EXPECT_FALSE(world.loader.load("quad.rmsh")) << c.name;
        Ref<SoftwareMesh> mesh = world.loader.loadSoftware("quad.rmsh");
        EXPECT_EQ(bool(mesh), c.software) << c.name;
        // Two copies of the line, because the GPU load and the software load each parse the file
        // and each log its failure once.
        EXPECT_EQ(world.log(), (std::vector<std::string>{c.line, c.line})) << c.name;
        if (mesh) {
            EXPECT_EQ(mesh->vertices.size(), 4u);
            EXPECT_EQ(mesh->indices.size(), 6u);
            EXPECT_EQ(mesh->triangles.size(), 2u);
            EXPECT_TRUE(mesh->bins.empty());
        }
    }
}

// The GPU load reads skinning and drops the whole mesh for a bad section; the software load
// never reads it.
TEST(MeshLoaderTest, ABadSkinningSectionDiscardsOnlyTheGPUMesh)
{
    LoaderWorld world;
    MeshFile file = skinnedQuad();
    file.skinMagic = "NIKS";
    file.write("skinned.rmsh");
    EXPECT_FALSE(world.loader.load("skinned.rmsh"));
    EXPECT_EQ(world.log(), std::vector<std::string>{"Invalid skinning header at pos 164"});
    Ref<SoftwareMesh> mesh = world.loader.loadSoftware("skinned.rmsh");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangles.size(), 2u);
    // The count stays at one: the software load adds no line, so it never reaches the broken
    // skinning magic.
    EXPECT_EQ(world.log().size(), 1u);
}

TEST(MeshLoaderTest, AFileThatCannotBeOpenedAnswersNullWithoutALine)
{
    LoaderWorld world;
    // A missing file is answered with null by both loads and writes nothing to the log.
    EXPECT_FALSE(world.loader.load("missing.rmsh"));
    EXPECT_FALSE(world.loader.loadSoftware("missing.rmzh"));
    EXPECT_TRUE(world.log().empty());
    EXPECT_TRUE(world.loader.supportsExtension("a.rmsh"));
    EXPECT_TRUE(world.loader.supportsExtension("a.rmzh"));
    // The extension match is case-sensitive, so upper-case names are not claimed.
    EXPECT_FALSE(world.loader.supportsExtension("a.RMSH"));
}

TEST(MeshLoaderTest, TheMeshRegistryNamesItsMeshesAndKeepsTheFirst)
{
    Ref<Mesh> first(new Mesh);
    Ref<Mesh> second(new Mesh);
    // Adding sets the mesh's name. A second add under a taken name returns false and leaves that
    // mesh unnamed and unregistered.
    EXPECT_TRUE(meshRegistry().add("robot/arm", first.get()));
    EXPECT_FALSE(meshRegistry().add("robot/arm", second.get()));
    EXPECT_EQ(first->name, "robot/arm");
    EXPECT_TRUE(second->name.empty());
    EXPECT_EQ(meshRegistry().find("robot/arm"), first.get());
    // Two references: the test's Ref and the one the registry holds.
    EXPECT_EQ(first->getRefCount(), 2);
    // The registry is reached through a global accessor. Clearing it drops its reference and
    // removes the entry, which the find and the count of 1 then confirm.
    clearRegistries();
    EXPECT_EQ(meshRegistry().find("robot/arm"), nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
}
