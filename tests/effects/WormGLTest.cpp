// The worm's mesh on a real context: the intro's 16-sided, 96-ring worm at full capacity, the
// rings and indices arriving through update, and a visible length below one ring changing
// nothing, and the indices rewritten only when the ring count changes.
#include "effects/Tube.h"
#include "effects/Worm.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class Spiral : public WormFunctor {
public:
    Vec3 position(float t) override { return {std::cos(t), 0.2f * t, std::sin(t)}; }
};

} // namespace

TEST(WormGLTest, UpdateWritesRingsAndIndicesForTheVisibleLength)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Worm> worm(new Worm);
    worm->setShape(1, 1, 1, 1, 1, 1, 0.025f);
    worm->sides = 16;
    worm->ringsPerUnit = 12;
    worm->setTiling(1, 4);
    worm->path = new Spiral;
    ASSERT_TRUE(worm->create(8));
    const Mesh& mesh = *worm->mesh;
    EXPECT_EQ(mesh.indexBuffer->indexSize, 2);
    EXPECT_EQ(mesh.bins[0].indexCount, 6 * 96 * 16);
    EXPECT_EQ(mesh.bins[0].highestVertex, 1570 - 1);

    worm->update(2, 10); // 24 rings
    EXPECT_EQ(mesh.bins[0].indexCount, 6 * 24 * 16);
    EXPECT_EQ(mesh.bins[0].reserved, 6 * 24 * 16 - 1);

    Ref<Worm> reference(new Worm);
    reference->setShape(1, 1, 1, 1, 1, 1, 0.025f);
    reference->sides = 16;
    reference->ringsPerUnit = 12;
    reference->path = new Spiral;
    ASSERT_TRUE(reference->layout(8));
    std::vector<float> expected(size_t(reference->vertexCapacity()) * tubeFloatsPerVertex);
    std::vector<uint32_t> expectedIndices;
    ASSERT_EQ(reference->writeRings(2, 10, expected.data(), expectedIndices), 24);
    const size_t written = size_t(24 * 16 + 2 * 16 + 2) * tubeFloatsPerVertex;

    std::vector<float> stored(written);
    mesh.vertexBuffer->bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(written * 4), stored.data());
    mesh.vertexBuffer->unbind();
    EXPECT_EQ(stored, std::vector<float>(expected.begin(), expected.begin() + written));
    std::vector<uint16_t> indices(expectedIndices.size());
    mesh.indexBuffer->bind();
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indices.size() * 2), indices.data());
    mesh.indexBuffer->unbind();
    for (size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], expectedIndices[i]) << "index " << i;

    worm->update(0.05f, 12); // below one ring: nothing changes
    EXPECT_EQ(mesh.bins[0].indexCount, 6 * 24 * 16);
    mesh.vertexBuffer->bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(written * 4), stored.data());
    mesh.vertexBuffer->unbind();
    EXPECT_EQ(stored, std::vector<float>(expected.begin(), expected.begin() + written));

    // Back to the whole length: the indices follow the ring count again.
    worm->update(8, 12);
    EXPECT_EQ(mesh.bins[0].indexCount, 6 * 96 * 16);
    indices.resize(size_t(mesh.bins[0].indexCount));
    mesh.indexBuffer->bind();
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indices.size() * 2), indices.data());
    mesh.indexBuffer->unbind();
    std::vector<uint32_t> wholeIndices;
    appendTubeIndices(wholeIndices, 0, 96, 16);
    EXPECT_TRUE(std::equal(wholeIndices.begin(), wholeIndices.end(), indices.begin()));
    EXPECT_EQ(gl.logText(), "");
}
