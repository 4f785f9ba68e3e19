// MeshWriter against the engine's mesh parser: every attribute combination, both index sizes and
// both file forms read back to the vertices, indices and draw ranges written; the normal and
// tangent helpers give the directions a lit, bump-mapped face needs, mirrored mapping included.
#include "MeshWriter.h"
#include "rend/Device.h"
#include "rend/MeshData.h"
#include "rend/RAWMeshLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

using namespace tools;

namespace {

// A unit quad in the z = 0 plane, facing +z, u along +x (or -x when mirrored), in two ranges
// (one triangle each) so range bounds are exercised.
MeshWriter quad(uint32_t flags, bool mirrored = false)
{
    // The same four corners go in whatever the flags are, so every case of the read-back test
    // starts from identical vertices, triangles and ranges.
    MeshWriter mesh(flags);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        // Mirroring flips u per corner: corner (1,0) gets u = 0 and corner (0,0) gets u = 1, so u
        // grows toward -x and the tangent test expects tangent x and handedness of -1.
        v.texcoord[0] = mirrored ? 1 - corners[i][0] : corners[i][0];
        v.texcoord[1] = corners[i][1];
        // The colour bytes are 0, 10, 20 and 30, one per corner, so a vertex read back from the
        // wrong slot shows up in the colour check.
        v.colour[0] = uint8_t(10 * i);
        mesh.addVertex(v);
    }
    // The first range holds indices 0 to 2 (triangle 0,1,2) and the second holds indices 3 to 5
    // (triangle 0,2,3), which is what the bin checks expect.
    mesh.beginRange();
    mesh.addTriangle(0, 1, 2);
    mesh.beginRange();
    mesh.addTriangle(0, 2, 3);
    mesh.computeNormals();
    mesh.computeTangents();
    return mesh;
}

// This encodes the mesh into memory and hands the bytes to the engine's parser, so the round trip
// never touches a file.
MeshData parse(const MeshWriter& mesh)
{
    OutputStream out;
    mesh.encode(out);
    InputStream in(out.data());
    MeshData data;
    // This uses EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning
    // void; a failed parse is still recorded.
    EXPECT_TRUE(parseMeshData(in, data, false));
    return data;
}

} // namespace

TEST(MeshWriterTest, EveryAttributeSetAndIndexSizeReadsBackAsWritten)
{
    ScopedWorkDir work;
    const struct {
        const char* name;
        uint32_t flags;
        int32_t indexSize;
    } cases[] = {
        {"position and texcoord", MeshPosition | MeshTexcoord, 2},
        {"the town's layout", MeshWriter::defaultFlags, 2},
        {"with colours, wide indices", MeshWriter::defaultFlags | MeshColour, 4},
        {"position only, wide indices", MeshPosition, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshWriter mesh = quad(c.flags);
        // Four vertices would fit 2-byte indices, so the cases forcing 4 check that the forced
        // width reaches the file.
        mesh.forceIndexSize = c.indexSize;
        const MeshData data = parse(mesh);
        EXPECT_EQ(data.flags, c.flags);
        // Stride is what the vertex loop steps by, so a wrong stride would shift every vertex
        // after the first.
        EXPECT_EQ(data.stride, meshStride(c.flags));
        EXPECT_EQ(data.indexSize, c.indexSize);
        ASSERT_EQ(data.vertexCount, 4u);
        for (uint32_t i = 0; i < data.indexCount; ++i)
            EXPECT_EQ(data.index(i), mesh.indices[i]);
        // A negative offset means the attribute is absent under these flags, and its check is
        // skipped.
        const int32_t texcoordAt = meshAttributeOffset(c.flags, MeshTexcoord);
        const int32_t colourAt = meshAttributeOffset(c.flags, MeshColour);
        for (uint32_t v = 0; v < 4; ++v) {
            // Position sits at the start of each vertex. memcpy reads it because the bytes carry
            // no float alignment.
            const uint8_t* vertex = data.vertices.data() + v * uint32_t(data.stride);
            float position[3];
            std::memcpy(position, vertex, sizeof position);
            EXPECT_EQ(position[0], mesh.vertices[v].position[0]);
            EXPECT_EQ(position[1], mesh.vertices[v].position[1]);
            if (texcoordAt >= 0) {
                float uv[2];
                std::memcpy(uv, vertex + texcoordAt, sizeof uv);
                EXPECT_EQ(uv[0], mesh.vertices[v].texcoord[0]);
            }
            if (colourAt >= 0) {
                // Only the first colour byte is compared, the one quad() sets.
                EXPECT_EQ(vertex[colourAt], mesh.vertices[v].colour[0]);
            }
        }
        ASSERT_EQ(data.bins.size(), 2u);
        // The second range starts at index 3 with 3 indices. Its triangle 0,2,3 spans vertices 0
        // to 3, while the first range's triangle 0,1,2 tops out at vertex 2.
        EXPECT_EQ(data.bins[1].firstIndex, 3);
        EXPECT_EQ(data.bins[1].indexCount, 3);
        EXPECT_EQ(data.bins[1].lowestVertex, 0);
        EXPECT_EQ(data.bins[1].highestVertex, 3);
        EXPECT_EQ(data.bins[0].highestVertex, 2);
        EXPECT_EQ(data.bins[0].primitive, PrimitiveTriangles);
    }
}

TEST(MeshWriterTest, PlainAndGzipFilesLoadAlikeThroughTheEngineLoader)
{
    ScopedWorkDir work;
    const MeshWriter mesh = quad(MeshWriter::defaultFlags);
    ASSERT_TRUE(mesh.save("quad.rmsh"));
    ASSERT_TRUE(mesh.save("quad.rmzh"));
    EXPECT_NE(readFile("quad.rmsh"), readFile("quad.rmzh")); // the second really is compressed
    RAWMeshLoader loader;
    const Ref<SoftwareMesh> plain = loader.loadSoftware("quad.rmsh");
    const Ref<SoftwareMesh> packed = loader.loadSoftware("quad.rmzh");
    ASSERT_TRUE(plain && packed);
    ASSERT_EQ(plain->vertices.size(), packed->vertices.size());
    // This compares vertex 2's tangent bit for bit across both files, all four floats including
    // handedness.
    EXPECT_EQ(
        0, std::memcmp(plain->vertices[2].tangent, packed->vertices[2].tangent, sizeof(float) * 4));
    EXPECT_EQ(plain->triangles.size(), 2u);
    EXPECT_EQ(plain->bins.size(), 2u);
}

TEST(MeshWriterTest, NormalsAndTangentsFollowTheFaceAndItsMapping)
{
    const struct {
        const char* name;
        bool mirrored;
        float tangentX, handedness;
    } cases[] = {
        {"u along +x", false, 1, 1},
        {"mirrored: u along -x", true, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshWriter mesh = quad(MeshWriter::defaultFlags, c.mirrored);
        for (const MeshVertex& v : mesh.vertices) {
            // Corners 0, 1 and 2 run counter-clockwise seen from +z, so the face normal is
            // (0,0,1).
            EXPECT_FLOAT_EQ(v.normal[2], 1.0f);
            EXPECT_FLOAT_EQ(v.tangent[0], c.tangentX);
            EXPECT_FLOAT_EQ(v.tangent[3], c.handedness);
        }
    }
}

TEST(MeshWriterTest, AVertexWithoutUsableTextureCoordinatesStillGetsAPerpendicularTangent)
{
    MeshWriter mesh;
    for (int i = 0; i < 3; ++i) {
        MeshVertex v;
        // The corners are (0,0,0), (1,0,0) and (0,0,-1); (1,0,0) × (0,0,-1) = (0,1,0), hence the
        // expected normal of +y.
        v.position[0] = float(i == 1);
        v.position[2] = -float(i == 2);
        mesh.addVertex(v); // all texture coordinates 0: no gradient to follow
    }
    mesh.addTriangle(0, 1, 2);
    mesh.computeNormals();
    mesh.computeTangents();
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_FLOAT_EQ(v.normal[1], 1.0f);
        // No direction is prescribed here, only that the tangent is unit length and perpendicular
        // to the normal.
        const float dot
            = v.normal[0] * v.tangent[0] + v.normal[1] * v.tangent[1] + v.normal[2] * v.tangent[2];
        const float length = v.tangent[0] * v.tangent[0] + v.tangent[1] * v.tangent[1]
            + v.tangent[2] * v.tangent[2];
        EXPECT_NEAR(dot, 0.0f, 1e-6f);
        EXPECT_NEAR(length, 1.0f, 1e-6f);
    }
}

// The unit quad (a triangle in each of two ranges) tessellated for voxels of 1/64: each range
// split as a whole until its triangles fit, the ranges still in order, the surface and its
// mapping unchanged (u = x, v = y everywhere), the shared diagonal split at the same points on
// both sides. A triangle that can never fit (a NaN corner) ends the splitting, not the program.
TEST(MeshWriterTest, TessellatingForVoxelsSplitsEachRangeUntilEveryTriangleFits)
{
    MeshWriter mesh = quad(MeshWriter::defaultFlags);
    const float s = 64.0f;
    // At 64 voxels a unit, each unit-sized triangle spans 64 voxels a side. Both triangles
    // overflow, while the 0.125 triangle below (8 voxels) fits.
    EXPECT_EQ(mesh.voxelOverflows(s), 2u);
    EXPECT_TRUE(fitsVoxelCapture(Vec3(0, 0, 0), Vec3(0.125f, 0, 0), Vec3(0, 0.125f, 0), s));
    EXPECT_FALSE(fitsVoxelCapture(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), s));
    EXPECT_FALSE(fitsVoxelCapture(Vec3(0, 0, 0), Vec3(200, 0, 0), Vec3(400, 0, 0), s))
        << "a sliver with no area still tests too many columns";
    // Each pass halves the edges, 1 to 0.5 to 0.25 (16 voxels), and makes four triangles of one.
    mesh.tessellateForVoxels(s);
    EXPECT_EQ(mesh.voxelOverflows(s), 0u);
    ASSERT_EQ(mesh.ranges.size(), 2u);
    EXPECT_EQ(mesh.ranges[0].firstIndex, 0);
    // Both ranges began with one triangle and split equally, so the second starts exactly halfway.
    EXPECT_EQ(mesh.ranges[1].firstIndex, int32_t(mesh.indices.size() / 2));
    EXPECT_EQ(mesh.indices.size(), 2u * 3 * 16) << "two passes: 4 x 4 triangles a range";
    // Signed area, using the z of the edge cross product, is positive for counter-clockwise
    // triangles seen from +z. A total of 1 means no triangle was lost, doubled or flipped.
    float area = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        area += 0.5f * ((b.position[0] - a.position[0]) * (c.position[1] - a.position[1])
                        - (b.position[1] - a.position[1]) * (c.position[0] - a.position[0]));
    }
    EXPECT_NEAR(area, 1.0f, 1e-5f) << "same surface, same winding";
    // The five diagonal points are the corners (0,0) and (1,1) plus 0.25, 0.5 and 0.75. Exact
    // float equality holds because these quarters are exact binary fractions.
    std::set<std::pair<float, float>> onDiagonal;
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_EQ(v.texcoord[0], v.position[0]);
        EXPECT_EQ(v.texcoord[1], v.position[1]);
        EXPECT_EQ(v.normal[2], 1.0f);
        if (v.position[0] == v.position[1])
            onDiagonal.emplace(v.position[0], v.position[1]);
    }
    EXPECT_EQ(onDiagonal.size(), 5u) << "both sides put the same 3 points between the corners";

    MeshWriter broken = quad(MeshWriter::defaultFlags);
    // Every comparison with NaN is false, so the second range's triangle, which uses vertex 3, can
    // never fit.
    broken.vertices[3].position[0] = std::nanf("");
    broken.tessellateForVoxels(s);
    // Overflows remain after the call; what matters is that tessellateForVoxels returned.
    EXPECT_GT(broken.voxelOverflows(s), 0u);
}
