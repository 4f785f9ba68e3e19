// The voxel scape's shared record buffer and the instanced cubes: scapes share one buffer that
// the last of them deletes once, with the context alive, even while a material still holds a
// texture view; the cube drawable issues one draw whatever the count, none for no records.
#include "effects/InstancedVoxels.h"
#include "effects/VoxelCapture.h"
#include "rend/Device.h"
#include "rend/Registries.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"
#include "support/TrimmedContent.h"

#include <gtest/gtest.h>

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

// A unit square at height 0.3, its corner moved to (0.25, y, 0) by its world matrix, as two
// triangles captured at 16 cells per unit: each of the 16 x 16 cells over it exactly once (the
// diagonal shared by the triangles goes to one of them), every record the centre of the cell the
// plane passes through (within half a cell of it) and the cell's width.
TEST(VoxelScapeGLTest, ACapturedPlaneCoversEveryCellOnceWithinHalfACell)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    ASSERT_TRUE(loadTrimmedContent(
        HALCYON_DATA, 64, 64, [](const std::string& name) { return name == "qlx/voxelscape"; },
        [](const std::string&) { return false; }, [](const std::string&) { return false; }))
        << gl.logText();
    VoxelCapture capture;
    capture.program = programRegistry().find("qlx/voxelscape");
    ASSERT_TRUE(capture.program) << gl.logText();

    const float height = 0.3f;
    const float corners[4][3] = {{0, height, 0}, {1, height, 0}, {1, height, 1}, {0, height, 1}};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    Ref<VertexBuffer> vertices = new VertexBuffer();
    vertices->stride = 12;
    vertices->addAttribute(SemanticPosition, 0, 3);
    ASSERT_TRUE(vertices->create());
    vertices->bind();
    ASSERT_TRUE(vertices->bufferData(StaticDraw, sizeof(corners), corners));
    vertices->unbind();
    Ref<IndexBuffer> indices = new IndexBuffer();
    ASSERT_TRUE(indices->create());
    indices->bind();
    ASSERT_TRUE(indices->bufferData(StaticDraw, sizeof(triangles), triangles));
    indices->unbind();
    capture.array = VertexArrayObjectBuilder::buildVertexArrayObject(
        capture.program.get(), vertices.get(), indices.get());
    ASSERT_TRUE(capture.array);
    DrawRange range;
    range.indexCount = 6;
    range.highestVertex = 3;
    range.primitive = PrimitiveTriangles;
    Ref<SubModel> plane = new SubModel(range);
    float* world = plane->transform.worldMatrix;
    const float placed[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(placed, placed + 16, world);
    capture.sources.push_back(plane);

    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 5, 0, 0, 0, 1};
    const float s = 16.0f;
    capture.setFrame(camera, s);
    Ref<Node> cubes = new Group();
    Ref<Device> device = new Device();
    device->resetDevice();
    Ref<VoxelScape> scape = new VoxelScape();
    ASSERT_TRUE(scape->create());
    capture.capture(device.get(), *scape, cubes.get(), 0.0f);
    EXPECT_TRUE(cubes->enabled);
    ASSERT_EQ(scape->pointCount, 256) << gl.logText();

    std::vector<float> records(size_t(scape->pointCount) * 4);
    scape->pointBuffer->bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, records.size() * sizeof(float), records.data());
    scape->pointBuffer->unbind();
    std::set<std::pair<int, int>> cells;
    const float cell = 1.0f / s;
    for (size_t i = 0; i < records.size(); i += 4) {
        const float x = records[i], y = records[i + 1], z = records[i + 2];
        EXPECT_NEAR(std::fabs(y - height), 0.0f, 0.5f * cell + 1e-6f) << "record " << i / 4;
        EXPECT_FLOAT_EQ(records[i + 3], cell);
        // A cell's centre: half a cell past a grid line on every axis.
        const float cx = x * s - 0.5f, cz = z * s - 0.5f;
        EXPECT_NEAR(cx, std::round(cx), 1e-3f);
        EXPECT_NEAR(cz, std::round(cz), 1e-3f);
        cells.emplace(int(std::lround(cx)), int(std::lround(cz)));
    }
    EXPECT_EQ(cells.size(), 256u) << "no cell twice";
    EXPECT_EQ(*cells.begin(), std::make_pair(4, 0)) << "the plane starts a quarter unit along x";
    EXPECT_EQ(*cells.rbegin(), std::make_pair(19, 15));

    // No source: the cubes are hidden and nothing is captured.
    capture.sources.clear();
    scape->pointCount = 7;
    capture.capture(device.get(), *scape, cubes.get(), 0.0f);
    EXPECT_FALSE(cubes->enabled);
    EXPECT_EQ(scape->pointCount, 7) << "the last count stands; the pass did not run";
    EXPECT_EQ(gl.logText().find("GL_"), std::string::npos) << gl.logText();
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
