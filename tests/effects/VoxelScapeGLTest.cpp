// The voxel scape's shared record buffer and the instanced cubes: scapes share one buffer that
// the last of them deletes once, with the context alive, even while a material still holds a
// texture view; the cube drawable issues one draw whatever the count, none for no records. The
// capture itself over shapes whose cells are known: a plane, a triangle too large for one
// invocation, a box tessellated as the content generators tessellate a voxel source.
#include "effects/InstancedVoxels.h"
#include "effects/VoxelCapture.h"
#include "effects/VoxelFixtures.h"
#include "rend/Device.h"
#include "rend/Registries.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"
#include "support/TrimmedContent.h"

#include "MeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

TEST(VoxelScapeGLTest, ScapesShareOneRecordBufferThatTheLastReleaseDeletesOnce)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    GLCalls::install();
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "released in creation order" : "released in reverse order");
        Ref<VoxelScape> first = new VoxelScape(), second = new VoxelScape();
        ASSERT_TRUE(first->create());
        ASSERT_TRUE(second->create());
        ASSERT_TRUE(first->pointBuffer);
        EXPECT_EQ(first->pointBuffer.get(), second->pointBuffer.get());
        EXPECT_EQ(VoxelScape::sharedBuffer(), first->pointBuffer.get());
        EXPECT_EQ(VoxelScape::sharedHolders(), 2);
        EXPECT_EQ(first->capacityBytes, 0x2000000);
        EXPECT_EQ(first->pointCount, 0);
        EXPECT_EQ(first->query->type, QueryTransformFeedbackPrimitivesWritten);
        ASSERT_TRUE(first->pointTexture && second->pointTexture);
        EXPECT_NE(first->pointTexture.get(), second->pointTexture.get()) << "a view each";
        EXPECT_EQ(first->pointTexture->buffer.get(), first->pointBuffer.get());

        // A material that still holds the last scape's view when the scapes go.
        Ref<TextureBuffer> heldView = (firstGoesFirst ? second : first)->pointTexture;
        Ref<VertexBuffer> buffer = first->pointBuffer;
        const GLuint bufferName = buffer->name;
        ASSERT_NE(bufferName, 0u);
        GLCalls::start();
        (firstGoesFirst ? first : second)->release();
        EXPECT_TRUE(GLCalls::named("glDeleteBuffers").empty()) << "the other scape still holds it";
        EXPECT_EQ(VoxelScape::sharedHolders(), 1);
        EXPECT_EQ(glIsBuffer(bufferName), GL_TRUE);
        (firstGoesFirst ? second : first)->release();
        EXPECT_EQ(GLCalls::named("glDeleteBuffers").size(), 1u) << "deleted by the last release";
        EXPECT_EQ(glIsBuffer(bufferName), GL_FALSE) << "though a view and a handle remain";
        EXPECT_EQ(VoxelScape::sharedBuffer(), nullptr);
        first = nullptr;
        second = nullptr;
        heldView = nullptr;
        buffer = nullptr;
        GLCalls::stop();
        EXPECT_EQ(GLCalls::named("glDeleteBuffers").size(), 1u) << "and never again";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(VoxelScapeGLTest, CubesDrawOnceWhateverTheCountAndNothingForNone)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    GLCalls::install();
    // A cube's 36 indices in a vertex array of their own; rasterisation stays off.
    Ref<VertexArrayObject> array = new VertexArrayObject();
    array->create();
    array->bind();
    Ref<IndexBuffer> indices = new IndexBuffer();
    ASSERT_TRUE(indices->create());
    indices->bind();
    const std::vector<uint16_t> cube(36, 0);
    ASSERT_TRUE(indices->bufferData(StaticDraw, cube.size() * sizeof(uint16_t), cube.data()));
    array->unbind();
    Ref<Device> device = new Device();
    device->resetDevice();
    device->disableRasterization();
    device->setVertexArrayObject(array.get());

    Ref<VoxelScape> scape = new VoxelScape();
    ASSERT_TRUE(scape->create());
    DrawRange range;
    range.indexCount = 36;
    range.highestVertex = 7;
    range.primitive = PrimitiveTriangles;
    Ref<InstancedVoxels> cubes = new InstancedClockVoxels(range, scape.get());
    const struct { int32_t points; size_t instanced, ranged; } cases[] = {
        {0, 0, 0}, {-3, 0, 0}, {1, 0, 1}, {2, 1, 0}, {50000, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        scape->pointCount = c.points;
        GLCalls::start();
        cubes->draw(device.get(), 0.0f);
        GLCalls::stop();
        const auto instanced = GLCalls::named("glDrawElementsInstanced");
        EXPECT_EQ(instanced.size(), c.instanced);
        EXPECT_EQ(GLCalls::named("glDrawRangeElements").size(), c.ranged);
        if (!instanced.empty()) {
            EXPECT_NE(instanced.front().find(", " + std::to_string(c.points) + ")"),
                      std::string::npos)
                << instanced.front();
        }
    }
    device->setVertexArrayObject(nullptr);
    device->enableRasterization();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(gl.logText().find("GL_"), std::string::npos) << gl.logText();
}

// The capture pass over one mesh of positions and 32-bit triangles, with "qlx/voxelscape" from
// the built content, a scape and the cube material it shows or hides.
struct CaptureRig {
    bool load()
    {
        return loadTrimmedContent(
                   HALCYON_DATA, 64, 64,
                   [](const std::string& name) { return name == "qlx/voxelscape"; },
                   [](const std::string&) { return false; },
                   [](const std::string&) { return false; })
            && (capture.program = programRegistry().find("qlx/voxelscape")) && scape->create();
    }

    // Captures the mesh placed by world at s cells per unit, answering the records written.
    std::vector<float> records(const std::vector<float>& positions,
                               const std::vector<uint32_t>& triangles, const float world[16],
                               float s)
    {
        Ref<SubModel> source = setOnlySource(capture, positions, triangles);
        std::copy(world, world + 16, source->transform.worldMatrix);
        const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 5, 0, 0, 0, 1};
        capture.setFrame(camera, s);
        device->resetDevice();
        capture.capture(device.get(), *scape, cubes.get(), 0.0f);
        std::vector<float> written(size_t(std::max(scape->pointCount, 0)) * 4);
        scape->pointBuffer->bind();
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, written.size() * sizeof(float), written.data());
        scape->pointBuffer->unbind();
        return written;
    }

    VoxelCapture capture;
    Ref<Device> device = new Device();
    Ref<VoxelScape> scape = new VoxelScape();
    Ref<Node> cubes = new Group();
};

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A record's cell: its centre is half a cell past a grid line on every axis.
std::array<int, 3> cellOf(const float* record, float s)
{
    std::array<int, 3> cell;
    for (int k = 0; k < 3; ++k) {
        const float c = record[k] * s - 0.5f;
        EXPECT_NEAR(c, std::round(c), 1e-3f) << "not a cell's centre";
        cell[k] = int(std::lround(c));
    }
    return cell;
}

// A unit square at height 0.3, its corner moved to (0.25, y, 0) by its world matrix, as two
// triangles captured at 16 cells per unit: each of the 16 x 16 cells over it exactly once (the
// diagonal shared by the triangles goes to one of them), every record the centre of the cell the
// plane passes through (within half a cell of it) and the cell's width.
TEST(VoxelScapeGLTest, ACapturedPlaneCoversEveryCellOnceWithinHalfACell)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    CaptureRig rig;
    ASSERT_TRUE(rig.load()) << gl.logText();

    const float height = 0.3f;
    const std::vector<float> corners = {0, height, 0, 1, height, 0, 1, height, 1, 0, height, 1};
    const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3};
    const float placed[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float s = 16.0f;
    const std::vector<float> records = rig.records(corners, triangles, placed, s);
    EXPECT_TRUE(rig.cubes->enabled);
    ASSERT_EQ(rig.scape->pointCount, 256) << gl.logText();
    std::set<std::pair<int, int>> cells;
    const float cell = 1.0f / s;
    for (size_t i = 0; i < records.size(); i += 4) {
        EXPECT_NEAR(std::fabs(records[i + 1] - height), 0.0f, 0.5f * cell + 1e-6f) << i / 4;
        EXPECT_FLOAT_EQ(records[i + 3], cell);
        const std::array<int, 3> c = cellOf(&records[i], s);
        cells.emplace(c[0], c[2]);
    }
    EXPECT_EQ(cells.size(), 256u) << "no cell twice";
    EXPECT_EQ(*cells.begin(), std::make_pair(4, 0)) << "the plane starts a quarter unit along x";
    EXPECT_EQ(*cells.rbegin(), std::make_pair(19, 15));

    // One triangle far too large for one invocation: cut off at 256 records, all of them sound.
    const std::vector<float> large = {0, height, 0, 4, height, 0, 0, height, 4};
    const std::vector<float> cutOff = rig.records(large, {0, 1, 2}, identity, s);
    ASSERT_EQ(rig.scape->pointCount, 256);
    for (size_t i = 0; i < cutOff.size(); i += 4) {
        EXPECT_NEAR(cutOff[i + 1], height, 0.5f * cell + 1e-6f);
        EXPECT_TRUE(cutOff[i] >= 0 && cutOff[i] <= 4 && cutOff[i + 2] >= 0 && cutOff[i + 2] <= 4);
        EXPECT_FLOAT_EQ(cutOff[i + 3], cell);
    }

    // No source: the cubes are hidden and nothing is captured.
    rig.capture.sources.clear();
    rig.scape->pointCount = 7;
    rig.capture.capture(rig.device.get(), *rig.scape, rig.cubes.get(), 0.0f);
    EXPECT_FALSE(rig.cubes->enabled);
    EXPECT_EQ(rig.scape->pointCount, 7) << "the last count stands; the pass did not run";
    EXPECT_EQ(gl.logText().find("GL_"), std::string::npos) << gl.logText();
    rig = CaptureRig();
    clearRegistries();
}

// A box built and tessellated as the content generators build a voxel source (a closed box of
// 1.3 x 0.9 x 1.1 at an odd place, tessellated for the grid it is captured at) gives one record
// per column of each face's projection, each within half a cell of the surface, and no hole: a
// line along any axis through the box's inside meets a record where it enters and where it
// leaves.
TEST(VoxelScapeGLTest, ABoxTessellatedAsTheGeneratorsDoIsAClosedShellOfCells)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    CaptureRig rig;
    ASSERT_TRUE(rig.load()) << gl.logText();
    const float s = 24.0f;
    const Vec3 low(-0.213f, 0.071f, 0.339f), high(1.087f, 0.971f, 1.439f);
    tools::MeshWriter mesh;
    tools::MeshBuilder builder(mesh);
    builder.box(low, high, true);
    mesh.tessellateForVoxels(s);
    ASSERT_EQ(mesh.voxelOverflows(s), 0u);
    ASSERT_GT(mesh.indices.size(), 36u) << "a face of 31 x 22 cells needs splitting";
    std::vector<float> positions;
    for (const tools::MeshVertex& v : mesh.vertices)
        positions.insert(positions.end(), v.position, v.position + 3);
    const std::vector<float> records = rig.records(positions, mesh.indices, identity, s);

    // Columns whose centre lies inside [a, b] on one axis: i + 0.5 between a s and b s.
    const float lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    int first[3], count[3];
    for (int k = 0; k < 3; ++k) {
        first[k] = int(std::ceil(lo[k] * s - 0.5f));
        count[k] = int(std::floor(hi[k] * s - 0.5f)) - first[k] + 1;
    }
    const int faces = 2 * (count[0] * count[1] + count[1] * count[2] + count[0] * count[2]);
    EXPECT_EQ(rig.scape->pointCount, faces) << gl.logText();

    std::set<std::array<int, 3>> cells;
    int far = 0;
    for (size_t i = 0; i < records.size(); i += 4) {
        const float* p = &records[i];
        float outside = 0, inside = 1e9f;
        for (int k = 0; k < 3; ++k) {
            outside = std::max({outside, lo[k] - p[k], p[k] - hi[k]});
            inside = std::min({inside, p[k] - lo[k], hi[k] - p[k]});
        }
        far += (outside > 0 ? outside : inside) > 0.5f / s + 1e-5f;
        cells.insert(cellOf(p, s));
    }
    EXPECT_EQ(far, 0) << "records further than half a cell from the surface";
    int holes = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int i = first[u]; i < first[u] + count[u]; ++i)
            for (int j = first[v]; j < first[v] + count[v]; ++j)
                for (float end : {lo[axis], hi[axis]}) {
                    std::array<int, 3> cell;
                    cell[axis] = int(std::floor(end * s));
                    cell[u] = i;
                    cell[v] = j;
                    holes += !cells.count(cell);
                }
    }
    EXPECT_EQ(holes, 0);
    rig = CaptureRig();
    clearRegistries();
}

TEST(VoxelCaptureTest, FrameValuesFromTheCameraAndTheCellSize)
{
    VoxelCapture capture;
    const float camera[16] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 3, 4, 5, 0, 0, 0, 1};
    capture.setFrame(camera, 2.0f);
    EXPECT_EQ(capture.vsSize, 2.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(capture.vsCenter[k], 0.25f);
    EXPECT_EQ(capture.camPos[0], 3.0f);
    EXPECT_EQ(capture.camPos[1], 4.0f);
    EXPECT_EQ(capture.camPos[2], 5.0f);
    EXPECT_FLOAT_EQ(capture.camDir[0], 0.0f);
    EXPECT_FLOAT_EQ(capture.camDir[1], 0.6f);
    EXPECT_FLOAT_EQ(capture.camDir[2], 0.8f);
}

} // namespace
