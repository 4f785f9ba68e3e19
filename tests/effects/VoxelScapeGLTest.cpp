// The voxel scape's shared record buffer and the instanced cubes: scapes share one buffer that
// the last of them deletes once, with the context alive, even while a material still holds a
// texture view; the cube drawable issues one draw whatever the count, none for no records.
#include "effects/InstancedVoxels.h"
#include "rend/Device.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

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

} // namespace
