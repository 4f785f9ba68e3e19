// The flagellum's mesh on a real context: buffer sizes, 16-bit indices, the draw range, and the
// ribbons arriving through update's one map exactly as writeRibbons makes them.
#include "effects/Flagellum.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FlagellumGLTest, UpdateWritesTheRibbonsIntoTheMesh)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Flagellum> f(new Flagellum);
    ASSERT_TRUE(f->create(3, 64));
    ASSERT_TRUE(f->createMesh());
    for (int i = 0; i < 3; ++i) {
        f->initStrand(i, {0, 1, 0}, {float(i), 0, 0}, 0.1f, 0.05f);
        f->setHead(i, {float(i), 0.5f, 0}, {0.6f, 0.8f, 0});
    }
    f->update();

    const Mesh& mesh = *f->mesh;
    EXPECT_EQ(mesh.indexBuffer->indexSize, 2);
    ASSERT_EQ(mesh.bins.size(), 1u);
    const DrawRange& range = mesh.bins[0];
    const int32_t expected[6] = {0, 3 * 63 * 6 - 1, 3 * 63 * 6, 0, 3 * 64 * 2 - 1, 4};
    const int32_t actual[6] = {range.firstIndex, range.reserved, range.indexCount,
                               range.lowestVertex, range.highestVertex, range.primitive};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "range " << i;

    std::vector<float> expectedVertices(size_t(f->vertexCount()) * Flagellum::floatsPerVertex);
    // writeRibbons carries the frame reference, so the reference copy starts from the same state.
    for (FlagellumStrand& s : f->strands)
        s.frameInitialised = false;
    f->writeRibbons(expectedVertices.data());
    std::vector<float> stored(expectedVertices.size());
    mesh.vertexBuffer->bind();
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stored.size() * 4), stored.data());
    mesh.vertexBuffer->unbind();
    EXPECT_EQ(size, 3 * 64 * 2 * 32);
    EXPECT_EQ(stored, expectedVertices);

    std::vector<uint16_t> indices(size_t(range.indexCount));
    mesh.indexBuffer->bind();
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indices.size() * 2), indices.data());
    mesh.indexBuffer->unbind();
    std::vector<uint32_t> wide;
    f->writeIndices(wide);
    for (size_t i = 0; i < wide.size(); ++i)
        ASSERT_EQ(indices[i], wide[i]) << "index " << i;
    EXPECT_EQ(gl.logText(), "");
}
