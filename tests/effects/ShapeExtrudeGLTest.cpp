// The extrusion's mesh on a real context: build writes every segment as before its window (a
// wave built at the start of its part shows nothing until it grows), a frame rewrites it through
// one map, and a refused layout builds nothing.
#include "effects/ShapeExtrude.h"
#include "effects/ShapeFunctor.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class Line : public ShapeFunctor {
public:
    void evaluateOriented(float t, Vec3& position, Vec3& angles, float& scale) override
    {
        evaluate(t, position, scale);
        angles = {};
    }
    void evaluate(float t, Vec3& position, float& scale) override
    {
        position = {t, 2 * t, 0.5f};
        scale = 0.3f;
    }
};

void addNinePointProfile(ShapeExtrude& e)
{
    e.newProfile();
    for (int j = 0; j < 9; ++j) {
        const float a = 6.2831855f * float(j) / 9;
        e.addPoint(std::cos(a), std::sin(a), std::cos(a), std::sin(a));
    }
}

std::vector<float> readVertices(const Mesh& mesh, int32_t count)
{
    std::vector<float> stored(size_t(count) * ShapeExtrude::floatsPerVertex);
    mesh.vertexBuffer->bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stored.size() * 4), stored.data());
    mesh.vertexBuffer->unbind();
    return stored;
}

} // namespace

TEST(ShapeExtrudeGLTest, BuildThenGrowThroughOneMap)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<ShapeExtrude> e(new ShapeExtrude);
    e->ringsPerUnit = 12;
    addNinePointProfile(*e);
    e->addSegment(new Line, 1, 3);
    Ref<Mesh> mesh = e->build();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(e->animated);
    EXPECT_EQ(mesh->bins[0].indexCount, 6 * 24 * 9);
    EXPECT_EQ(mesh->bins[0].highestVertex, 24 * 9 + 2 * 9 + 2 - 1);

    std::vector<float> whole(size_t(e->vertexCount) * ShapeExtrude::floatsPerVertex);
    e->writeAll(100, whole.data());
    std::vector<float> sliver(whole.size());
    e->writeAll(0, sliver.data());
    EXPECT_EQ(readVertices(*mesh, e->vertexCount), sliver) << "built unseen, not whole";

    e->map();
    e->update(100);
    e->unmap();
    EXPECT_EQ(readVertices(*mesh, e->vertexCount), whole);
    EXPECT_NE(sliver, whole);
    EXPECT_EQ(gl.logText(), "");

    Ref<ShapeExtrude> tooShort(new ShapeExtrude);
    addNinePointProfile(*tooShort);
    tooShort->addSegment(new Line, 0, 0.1f);
    EXPECT_FALSE(tooShort->build());
    EXPECT_FALSE(tooShort->animated);
    tooShort->map();
    tooShort->update(5); // never built: nothing to write into
    tooShort->unmap();
}
