// Vertex arrays on a real context: what the builder issues and records when it matches a vertex
// buffer's semantics against a program's attributes, and the index size it keeps.
#include "ShaderFixtures.h"

#include "rend/VertexArrayObject.h"
#include "support/GLCalls.h"

#include <gtest/gtest.h>

using GLCalls::glCall;

namespace {

// Position, normal and texture coordinate, 32 bytes a vertex: the usual mesh layout.
Ref<VertexBuffer> meshLayout()
{
    // The layout is interleaved: position at byte 0 with 3 floats, normal at 12 with 3, and
    // texcoord at 24 with 2. That makes 32 bytes, equal to the stride. The expected calls in the
    // first test confirm that the second argument is the byte offset and the third is the
    // component count.
    Ref<VertexBuffer> buffer(new VertexBuffer);
    buffer->stride = 32;
    buffer->addAttribute(SemanticPosition, 0, 3);
    buffer->addAttribute(SemanticNormal, 12, 3);
    buffer->addAttribute(SemanticTexcoord, 24, 2);
    // create() gives the buffer its GL name, and the builder binds that name as GL_ARRAY_BUFFER.
    buffer->create();
    return buffer;
}

Ref<IndexBuffer> indexBuffer(int32_t indexSize)
{
    Ref<IndexBuffer> buffer(new IndexBuffer);
    // The size is set before create(). The builder copies it into the array's indexSize, and the
    // second test shows that only 2 and 4 come through unchanged.
    buffer->indexSize = indexSize;
    buffer->create();
    return buffer;
}

GLint integer(GLenum query)
{
    // The value starts at -1 so that a query which writes nothing shows as -1 and not as a
    // plausible binding 0.
    GLint value = -1;
    glGetIntegerv(query, &value);
    return value;
}

} // namespace

// The program has no NORMAL: it is skipped without a word, the rest is recorded in the array,
// and the builder leaves array 0 and no buffers bound.
TEST(VertexArrayObjectGLTest, BuilderRecordsTheSemanticsTheProgramDeclares)
{
    ProgramWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    Program* program = world.twoStage("mesh");
    ASSERT_NE(program, nullptr);
    // The vertex buffer does describe a normal, so this null check is what makes the absence of a
    // normal from the expected calls prove that unmatched semantics are skipped.
    ASSERT_EQ(program->findAttribute("NORMAL"), nullptr);
    // Locations are read back from the linked program rather than assumed. The lookups are
    // dereferenced unchecked, so the "mesh" program must declare POSITION and TEXCOORD.
    const GLint position = program->findAttribute("POSITION")->location;
    const GLint texcoord = program->findAttribute("TEXCOORD")->location;
    Ref<VertexBuffer> vertices = meshLayout();
    Ref<IndexBuffer> indices = indexBuffer(4);

    // Only the build is recorded, so buffer creation and the attribute lookups above stay out of
    // the expected list.
    GLCalls::start();
    Ref<VertexArrayObject> array =
        VertexArrayObjectBuilder::buildVertexArrayObject(program, vertices.get(), indices.get());
    GLCalls::stop();
    ASSERT_TRUE(array);
    ASSERT_NE(array->name, 0u);
    // The value is 4 because the index buffer was created with 4-byte indices.
    EXPECT_EQ(array->indexSize, 4);
    EXPECT_FALSE(array->owned);
    // The last argument of glVertexAttribPointer is a byte offset into the bound buffer, cast to a
    // pointer: 0 for position and 24 for texcoord.
    const void* const at0 = nullptr;
    const void* const at24 = reinterpret_cast<const void*>(24);
    // Order matters here. The element buffer is bound while the new array is still bound, so the
    // array keeps it. Only after glBindVertexArray(0) are the attributes disabled and the buffers
    // unbound, and that changes array 0's state, not the new array's. NORMAL appears nowhere.
    EXPECT_EQ(GLCalls::calls(), (std::vector<std::string>{
                                    glCall("glBindVertexArray", array->name),
                                    glCall("glBindBuffer", GL_ARRAY_BUFFER, vertices->name),
                                    glCall("glVertexAttribPointer", GLuint(position), 3, GL_FLOAT,
                                           GLboolean(GL_FALSE), 32, at0),
                                    glCall("glEnableVertexAttribArray", GLuint(position)),
                                    glCall("glVertexAttribPointer", GLuint(texcoord), 2, GL_FLOAT,
                                           GLboolean(GL_FALSE), 32, at24),
                                    glCall("glEnableVertexAttribArray", GLuint(texcoord)),
                                    glCall("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, indices->name),
                                    glCall("glBindVertexArray", 0u),
                                    glCall("glDisableVertexAttribArray", GLuint(position)),
                                    glCall("glDisableVertexAttribArray", GLuint(texcoord)),
                                    glCall("glBindBuffer", GL_ARRAY_BUFFER, 0u),
                                    glCall("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0u),
                                }));
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    // An empty log shows that the missing NORMAL is skipped silently.
    EXPECT_EQ(world.logSince(), std::vector<std::string>{});

    // What the array itself holds once bound again.
    array->bind();
    // Rebinding restores the element buffer only because the builder bound it before it unbound
    // the array.
    EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(indices->name));
    GLint enabled = 0, stride = 0, buffer = 0;
    // These queries show that the texcoord attribute still has its enable, stride and source
    // buffer inside the array, even though the builder disabled attributes afterwards.
    glGetVertexAttribiv(texcoord, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(texcoord, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribiv(texcoord, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(stride, 32);
    EXPECT_EQ(buffer, static_cast<GLint>(vertices->name));
    array->unbind();
}

TEST(VertexArrayObjectGLTest, IndexSizeIsTwoOrFourOnly)
{
    ProgramWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    Program* program = world.twoStage("mesh");
    ASSERT_NE(program, nullptr);
    Ref<VertexBuffer> vertices = meshLayout();
    // Every index size except 4 falls back to 2, including having no index buffer at all (0, 1 and
    // 3 all give 2).
    const struct {
        const char* name;
        int32_t indexSize; // 0: no index buffer
        int32_t expected;
    } cases[] = {
        {"no index buffer", 0, 2}, {"1-byte indices keep 2", 1, 2}, {"2", 2, 2},
        {"3 keeps 2", 3, 2},       {"4", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With size 0 no buffer is made, and indices.get() hands the builder a null index buffer.
        Ref<IndexBuffer> indices = c.indexSize ? indexBuffer(c.indexSize) : nullptr;
        Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
            program, vertices.get(), indices.get());
        EXPECT_EQ(array->indexSize, c.expected);
        array->bind();
        // Without an index buffer the array records element binding 0.
        EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING),
                  indices ? static_cast<GLint>(indices->name) : 0);
        array->unbind();
    }
    // Even the odd sizes 1 and 3 fall back without a log line.
    EXPECT_EQ(world.logSince(), std::vector<std::string>{});
}

TEST(VertexArrayObjectGLTest, CreateOnceAndDestroyDeletesTheArray)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<VertexArrayObject> array(new VertexArrayObject);
    // A fresh array already reports 2-byte indices before create().
    EXPECT_EQ(array->indexSize, 2);
    array->create();
    const GLuint name = array->name;
    ASSERT_NE(name, 0u);
    array->create(); // a second create keeps the first array instead of orphaning it
    EXPECT_EQ(array->name, name);
    // The bind comes first so that the check holds whether create generated a name or created the
    // object outright. A generated name only counts as a vertex array after its first bind.
    array->bind();
    EXPECT_TRUE(glIsVertexArray(name));
    array->unbind();
    // destroy() both clears the stored name and deletes the GL object, so the old name no longer
    // refers to an array.
    array->destroy();
    EXPECT_EQ(array->name, 0u);
    EXPECT_FALSE(glIsVertexArray(name));
}
