// The generated meshes as the demo will read them: every file under data/models/ loads with the
// engine's own loader, software and GPU, with the draw ranges its texture-set table needs, sound
// normals, tangents and texture coordinates, and a real-world size; the generator's table agrees
// with the one the scenes use; and the generator writes the same bytes on every run.
#include "SceneAuthoring.h"
#include "TownLayout.h"
#include "TownMeshes.h"
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "rend/Device.h"
#include "rend/RAWMeshLoader.h"
#include "support/GLTestContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace tools;

namespace {

// What the scenes draw each mesh with, one texture set per draw range, in range order, the
// height the mesh should stand to in metres (lowest, highest), and for a voxel source the finest
// grid it is captured at (cells per metre).
const struct MeshCase {
    const char* name;
    std::vector<std::string> textureSets;
    float lowest, highestAtLeast, highestAtMost;
    float voxelCells = 0;
} meshCases[] = {
    {"scene",
     {"gy008", "medieval19", "medieval19", "medieval21", "medieval22", "con006"},
     0,
     12,
     30},
    {"building1",
     {"gy008", "con006", "con006", "medieval19", "medieval16", "windows", "medieval16"},
     0,
     9,
     30},
    {"building2", {"gy008", "medieval19", "medieval16", "windows"}, 0, 9, 25},
    {"building3", {"medieval19", "medieval16", "windows"}, 0, 15, 45},
    {"building4", {"gy008", "medieval19", "medieval16", "windows"}, 0, 8, 25},
    {"skyline", {"skyline"}, -60, 30, 120},
    {"cubes", {"crate"}, -0.5f, 0.5f, 0.5f},
    {"screens", {"con006", "con006", "credits"}, 0, 7, 12},
    {"pinne", {"con006"}, 0, 6, 12},
    {"voxeltower", {"medieval19", "medieval16", "windows"}, 0, 15, 45, 4},
    {"clock",
     {"medieval16", "medieval16", "medieval16", "con006", "con006", "con006", "con006",
      "medieval16"},
     0,
     25,
     30,
     5},
    // Every part in its joint's frame: the shins reach lowest, the spine's fins highest.
    {"zidova", std::vector<std::string>(16, "con006"), -1.3641f, 0.9f, 1.1f, 5},
};

std::string modelPath(const std::string& dataDir, const std::string& name)
{
    return dataDir + "/models/" + name + ".rmzh";
}

float length(const float* v, int n)
{
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

// FNV-1a over a file's bytes.
uint64_t digest(const std::string& path)
{
    uint64_t hash = 1469598103934665603ull;
    for (char c : readFile(path))
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    return hash;
}

std::map<std::string, uint64_t> digests(const std::string& dir)
{
    std::map<std::string, uint64_t> result;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        result[entry.path().filename().string()] = digest(entry.path().string());
    return result;
}

} // namespace

TEST(ContentMeshesTest, EveryMeshLoadsWithTheRangesItsTextureSetsNeed)
{
    ScopedWorkDir work;
    RAWMeshLoader loader;
    for (const MeshCase& c : meshCases) {
        SCOPED_TRACE(c.name);
        const Ref<SoftwareMesh> mesh = loader.loadSoftware(modelPath(CONTENT_DATA, c.name));
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->bins.size(), c.textureSets.size());
        for (const DrawRange& range : mesh->bins) {
            EXPECT_GT(range.indexCount, 0);
            EXPECT_EQ(range.indexCount % 3, 0);
            EXPECT_EQ(range.primitive, PrimitiveTriangles);
        }
        float low = 1e9f, high = -1e9f;
        int badNormals = 0, badTangents = 0, badTexcoords = 0;
        for (const SoftwareVertex& v : mesh->vertices) {
            low = std::fmin(low, v.position[1]);
            high = std::fmax(high, v.position[1]);
            badNormals += std::fabs(length(v.normal, 3) - 1) > 1e-3f;
            const float across = v.normal[0] * v.tangent[0] + v.normal[1] * v.tangent[1]
                + v.normal[2] * v.tangent[2];
            badTangents += std::fabs(length(v.tangent, 3) - 1) > 1e-3f || std::fabs(across) > 1e-3f
                || std::fabs(v.tangent[3]) != 1.0f;
            badTexcoords += !std::isfinite(v.texcoord[0]) || !std::isfinite(v.texcoord[1]);
        }
        EXPECT_EQ(badNormals, 0);
        EXPECT_EQ(badTangents, 0);
        EXPECT_EQ(badTexcoords, 0);
        EXPECT_NEAR(low, c.lowest, 0.01f);
        EXPECT_GE(high, c.highestAtLeast);
        EXPECT_LE(high, c.highestAtMost);
        // Triangles wound so their face normal agrees with the vertex normals (front faces out).
        int inverted = 0;
        for (const SoftwareTriangle& t : mesh->triangles) {
            const float* n = mesh->vertices[t.indices[0]].normal;
            inverted += t.normal[0] * n[0] + t.normal[1] * n[1] + t.normal[2] * n[2] < 0;
        }
        EXPECT_EQ(inverted, 0);
        // A voxel source: every triangle within what one capture invocation may emit.
        if (c.voxelCells > 0) {
            int tooLarge = 0;
            for (const SoftwareTriangle& t : mesh->triangles) {
                Vec3 p[3];
                for (int k = 0; k < 3; ++k) {
                    const float* v = mesh->vertices[t.indices[k]].position;
                    p[k] = Vec3(v[0], v[1], v[2]);
                }
                tooLarge += !fitsVoxelCapture(p[0], p[1], p[2], c.voxelCells);
            }
            EXPECT_EQ(tooLarge, 0);
        }
    }
}

TEST(ContentMeshesTest, TheGeneratorsTableIsTheOneTheScenesUse)
{
    ASSERT_EQ(meshAssets().size(), std::size(meshCases));
    for (size_t i = 0; i < meshAssets().size(); ++i) {
        EXPECT_EQ(meshAssets()[i].name, std::string(meshCases[i].name));
        EXPECT_EQ(meshAssets()[i].textureSets, meshCases[i].textureSets) << meshCases[i].name;
        EXPECT_EQ(meshAssets()[i].voxelCells, meshCases[i].voxelCells) << meshCases[i].name;
    }
}

TEST(ContentMeshesGLTest, EveryMeshLoadsOntoTheGPU)
{
    GLTestContext gl(3, 3);
    REQUIRE_GL_CONTEXT(gl);
    RAWMeshLoader loader;
    for (const MeshCase& c : meshCases) {
        SCOPED_TRACE(c.name);
        const Ref<Mesh> mesh = loader.load(modelPath(CONTENT_DATA, c.name));
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->vertexBuffer && mesh->indexBuffer);
        EXPECT_EQ(mesh->bins.size(), c.textureSets.size());
    }
    EXPECT_EQ(gl.logText(), "");
}

TEST(ContentMeshesTest, TheSameSourcesBuildTheSameBytes)
{
    ScopedWorkDir work;
    std::filesystem::create_directories("content");
    for (const char* run : {"first", "second"}) {
        const std::string command
            = std::string(CONTENT_TOOL) + " content " + run + " > " + run + ".log";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::map<std::string, uint64_t> first = digests("first/models"),
                                          second = digests("second/models");
    EXPECT_EQ(first.size(), std::size(meshCases));
    EXPECT_EQ(first, second);
    // The build's own data/ came from these sources too.
    EXPECT_EQ(first, digests(std::string(CONTENT_DATA) + "/models"));
    // So did the scene files and the caches laid out over the town.
    EXPECT_EQ(digests("first/scenes"), digests("second/scenes"));
    EXPECT_EQ(digests("first/scenes"), digests(std::string(CONTENT_DATA) + "/scenes"));
    EXPECT_EQ(digests("first/scenes").size(), sceneAssets().size());
    for (const SceneAsset& scene : sceneAssets()) {
        SCOPED_TRACE(scene.name);
        const std::string first = cacheFilePath("first", scene.name);
        EXPECT_EQ(digest(first), digest(cacheFilePath("second", scene.name)));
        EXPECT_EQ(digest(first), digest(cacheFilePath(CONTENT_DATA, scene.name)));
    }
}

// Scene authors place effects by TownLayout.h: the square (but for its fountain, well, market
// cross and corner lamps) and the middle of every street up to the gates must be open to the
// sky, the town wall must stand where the layout says. Vertical probes over those places must
// meet only paving.
TEST(ContentMeshesTest, TheOpenGroundOfTheLayoutIsOpen)
{
    using namespace town;
    ScopedWorkDir work;
    RAWMeshLoader loader;
    const Ref<SoftwareMesh> mesh = loader.loadSoftware(modelPath(CONTENT_DATA, "scene"));
    ASSERT_TRUE(mesh);
    ASSERT_GE(mesh->bins.size(), 2u);
    struct Probe {
        float x, z;
    };
    std::vector<Probe> open;
    for (float x = -squareHalf + 1; x <= squareHalf - 1; x += 2)
        for (float z = -squareHalf + 1; z <= squareHalf - 1; z += 2) {
            const bool furniture = std::hypot(x, z) < fountainRadius + 0.6f
                || std::hypot(x - wellX, z - wellZ) < 1.8f
                || (std::fabs(x - crossX) < 1.8f && std::fabs(z - crossZ) < 1.8f)
                || (std::fabs(x) > squareHalf - 2.5f && std::fabs(z) > squareHalf - 2.5f);
            if (!furniture)
                open.push_back({centreX + x, centreZ + z});
        }
    for (float along = squareHalf; along < wallRadius - 1; along += 2) // up to the gates' arches
        for (const Probe& p : {Probe{centreX, centreZ + along}, Probe{centreX, centreZ - along},
                               Probe{centreX + along, centreZ}, Probe{centreX - along, centreZ}})
            open.push_back(p);
    // A triangle above the paving covers a probe when the probe lies inside its plan. Upright
    // faces have no plan: a probe on the line of a house front is not covered by it.
    auto covers = [&](const SoftwareTriangle& t, const Probe& p) {
        const float* a = mesh->vertices[t.indices[0]].position;
        const float* b = mesh->vertices[t.indices[1]].position;
        const float* c = mesh->vertices[t.indices[2]].position;
        auto side = [&](const float* u, const float* v) {
            return (v[0] - u[0]) * (p.z - u[2]) - (v[2] - u[2]) * (p.x - u[0]);
        };
        const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        if (std::fabs(s0 + s1 + s2) < 1e-4f)
            return false;
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    };
    const DrawRange& ground = mesh->bins[0];
    int blocked = 0;
    for (size_t i = size_t(ground.indexCount / 3); i < mesh->triangles.size(); ++i) {
        const SoftwareTriangle& t = mesh->triangles[i];
        for (const Probe& p : open)
            if (covers(t, p)) {
                ++blocked;
                ADD_FAILURE() << "geometry over the open ground at x " << p.x << ", z " << p.z;
                break;
            }
        if (blocked > 5)
            break;
    }
    // The wall's inner face stands on the layout's radius.
    int wallAtRadius = 0;
    const DrawRange& wall = mesh->bins[1];
    for (int i = wall.firstIndex; i < wall.firstIndex + wall.indexCount; ++i) {
        const float* p = mesh->vertices[mesh->indices[size_t(i)]].position;
        wallAtRadius += std::fabs(std::hypot(p[0] - centreX, p[2] - centreZ) - wallRadius) < 0.01f;
    }
    EXPECT_GT(wallAtRadius, 100);
}
