// The cube grid on a real context: the stream buffer create makes, a frame written through map,
// polygonise and unmap holding exactly what the CPU polygoniser writes, one draw for a surface
// and none for an empty one, a lowered capacity honoured through the map, and a frame that
// allocates nothing.
#include "effects/CubeGrid.h"
#include "rend/Device.h"
#include "support/AllocationCounter.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CubeGridGLTest, CreateMakesTheStreamBuffer)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<CubeGrid> grid(new CubeGrid());
    ASSERT_TRUE(grid->create(16.0f));
    EXPECT_EQ(grid->size, 16.0f);
    EXPECT_EQ(grid->isoLevel, 1.0f);
    EXPECT_EQ(grid->vertexCapacity, 6666948);
    EXPECT_EQ(grid->mapped, nullptr);
    const VertexBuffer& buffer = *grid->vertexBuffer;
    EXPECT_EQ(buffer.usage, StreamDraw);
    EXPECT_EQ(buffer.stride, 24);
    ASSERT_EQ(buffer.attributeCount, 2);
    const VertexAttribute expected[2] = {{SemanticPosition, 0, 3}, {SemanticNormal, 12, 3}};
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(buffer.attributes[a].semantic, expected[a].semantic) << a;
        EXPECT_EQ(buffer.attributes[a].offset, expected[a].offset) << a;
        EXPECT_EQ(buffer.attributes[a].components, expected[a].components) << a;
    }
    grid->vertexBuffer->bind();
    EXPECT_EQ(grid->vertexBuffer->storeSize(), GLint64(6666948) * 24);
    grid->vertexBuffer->unbind();
}

TEST(CubeGridGLTest, AFrameIsOneDrawOfWhatThePolygoniserWrites)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    GLCalls::install();
    Ref<CubeGrid> grid(new CubeGrid());
    ASSERT_TRUE(grid->create(16.0f));
    Ref<CubeGridDrawable> drawable(new CubeGridDrawable(grid.get()));
    Ref<Device> device(new Device());

    const auto frame = [&]() {
        ASSERT_TRUE(grid->map());
        ASSERT_NE(grid->mapped, nullptr);
        grid->polygonise(1.0f);
        grid->unmap();
        EXPECT_EQ(grid->mapped, nullptr);
        GLCalls::start();
        drawable->draw(device.get(), 0.0f);
        GLCalls::stop();
    };
    frame(); // an all-zero field
    EXPECT_EQ(grid->vertexCount, 0);
    EXPECT_TRUE(GLCalls::named("glDrawArrays").empty());

    grid->addBall(Vec3(1.0f, -0.5f, 2.0f), 2.0f, 3.5f);
    grid->addBall(Vec3(-1.0f, 0.5f, 1.0f), 1.5f, 3.0f);
    frame();
    const int32_t count = grid->vertexCount;
    ASSERT_GT(count, 0);
    EXPECT_EQ(GLCalls::named("glDrawArrays"),
              std::vector<std::string>{GLCalls::glCall("glDrawArrays", GL_TRIANGLES, 0, count)});

    std::vector<float> expected(size_t(count + 3) * 6);
    ASSERT_EQ(grid->polygoniseInto(1.0f, expected.data(), count + 4), count);
    expected.resize(size_t(count) * 6);
    std::vector<float> stored(expected.size());
    grid->vertexBuffer->bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stored.size() * 4), stored.data());
    grid->vertexBuffer->unbind();
    EXPECT_EQ(stored, expected);

    // Without an open write polygonise leaves everything as it was.
    grid->scale(0.0f);
    grid->polygonise(1.0f);
    EXPECT_EQ(grid->vertexCount, count);

    // A lowered capacity bounds the mapped frame by the same rule.
    grid->addBall(Vec3(0, 0, 0), 2.0f, 3.0f);
    grid->vertexCapacity = 10;
    frame();
    EXPECT_EQ(grid->vertexCount, 9);
    EXPECT_EQ(GLCalls::named("glDrawArrays"),
              std::vector<std::string>{GLCalls::glCall("glDrawArrays", GL_TRIANGLES, 0, 9)});
}

TEST(CubeGridGLTest, AFrameAllocatesNothing)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<CubeGrid> grid(new CubeGrid());
    ASSERT_TRUE(grid->create(16.0f));
    Ref<CubeGridDrawable> drawable(new CubeGridDrawable(grid.get()));
    Ref<Device> device(new Device());
    GLuint array = 0; // what the model node above the drawable binds
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    const auto frame = [&](int f) {
        grid->scale(0.5f);
        for (int b = 0; b < 8; ++b)
            grid->addBall(Vec3(0.5f * float(b - 4), 0.3f * float(f), 0.0f), 2.0f, 3.0f);
        if (grid->map()) {
            grid->polygonise(1.0f);
            grid->unmap();
        }
        drawable->draw(device.get(), 0.0f);
    };
    frame(0); // the driver's first map and draw may set up storage of its own
    startCountingAllocations();
    for (int f = 1; f <= 3; ++f)
        frame(f);
    EXPECT_EQ(stopCountingAllocations(), 0);
    EXPECT_GT(grid->vertexCount, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    EXPECT_EQ(gl.logText(), "");
}

} // namespace
