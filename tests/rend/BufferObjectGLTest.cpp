// Buffers on a real context: one GL name per buffer, storage through bufferData, filling through
// map, and deletion.
#include "rend/BufferObject.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstring>

// The second create is expected to return false and leave the buffer holding the GL name from the
// first call, so a double create does not swap the name a bound vertex array may already refer to.
TEST(BufferObjectGLTest, CreateTwiceKeepsTheFirstName)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<IndexBuffer> buffer(new IndexBuffer);
    EXPECT_TRUE(buffer->create());
    const GLuint first = buffer->name;
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(buffer->create());
    EXPECT_EQ(buffer->name, first);
}

// One vertex buffer through its whole life, with every result checked through GL's own queries
// rather than the buffer's fields alone: 16 bytes of storage with no initial data, a mapped write,
// unbind and destroy.
TEST(BufferObjectGLTest, MappedMemoryFillsTheStorageAndDestroyDeletesIt)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<VertexBuffer> buffer(new VertexBuffer);
    ASSERT_TRUE(buffer->create());
    buffer->bind();
    EXPECT_TRUE(buffer->bufferData(DynamicDraw, 4 * sizeof(float), nullptr));
    EXPECT_EQ(buffer->usage, DynamicDraw);
    GLint usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);

    const float values[4] = {1.0f, -2.0f, 3.5f, 8.0f};
    void* memory = buffer->map();
    ASSERT_NE(memory, nullptr);
    // Access 1 is the GL_WRITE_ONLY row of the map access table that BufferObjectTest checks.
    EXPECT_EQ(buffer->access, 1);
    std::memcpy(memory, values, sizeof(values));
    buffer->unmap();
    float stored[4] = {};
    // The mapped pointer is invalid after unmap, so the contents are read back through GL instead.
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(stored), stored);
    EXPECT_EQ(std::memcmp(stored, values, sizeof(values)), 0);
    buffer->unbind();
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    const GLuint name = buffer->name;
    buffer->destroy();
    EXPECT_EQ(buffer->name, 0u);
    EXPECT_FALSE(glIsBuffer(name));
    // A GL error logged by any step above would make this text non-empty.
    EXPECT_EQ(gl.logText(), "");
}
