// GPU meshes on a real context: the buffers hold the file's bytes in the file's layout, a vertex
// array built from them draws with the index type of the file, and a gzip file loads the same
// mesh as its plain bytes.
#include "FullScreenDraw.h"
#include "MeshFixtures.h"
#include "ShaderFixtures.h"

#include "core/Stream.h"
#include "rend/Device.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// Reads back the first size bytes through GL_COPY_READ_BUFFER, so the array and element-array
// bindings the loader left are not disturbed, then unbinds. Size must not exceed the buffer's own
// size, or glGetBufferSubData fails with GL_INVALID_VALUE; the tests check bufferSize before
// relying on a read.
std::vector<uint8_t> bufferBytes(BufferObject& buffer, size_t size)
{
    std::vector<uint8_t> bytes(size);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer.name);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(size), bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

// Stays -1 if the query writes nothing, so a failed query cannot pass for an empty buffer.
GLint bufferSize(BufferObject& buffer)
{
    GLint size = -1;
    glBindBuffer(GL_COPY_READ_BUFFER, buffer.name);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return size;
}

} // namespace

TEST(MeshGL, BuffersHoldTheFileBytesInTheFileLayout)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    MeshFile file = skinnedQuad();
    file.write("quad.rmsh");
    RAWMeshLoader loader;
    Ref<Mesh> mesh = loader.load("quad.rmsh");
    ASSERT_TRUE(mesh);

    VertexBuffer& vertices = *mesh->vertexBuffer;
    // Flags 0x09 give 12 bytes of position plus 8 of texture coordinate; the skinning bit added by
    // skinnedQuad adds nothing to the stride.
    EXPECT_EQ(vertices.stride, 20);
    ASSERT_EQ(vertices.attributeCount, 2);
    EXPECT_EQ(vertices.attributes[0].semantic, SemanticPosition);
    EXPECT_EQ(vertices.attributes[0].offset, 0);
    EXPECT_EQ(vertices.attributes[0].components, 3);
    EXPECT_EQ(vertices.attributes[1].semantic, SemanticTexcoord);
    EXPECT_EQ(vertices.attributes[1].offset, 12);
    EXPECT_EQ(vertices.attributes[1].components, 2);
    EXPECT_EQ(vertices.usage, StaticDraw);
    // 80 bytes is four vertices of 20 bytes each: the buffer holds exactly the vertex section,
    // with nothing trailing.
    EXPECT_EQ(bufferSize(vertices), 80);
    EXPECT_EQ(bufferBytes(vertices, 80), file.vertexBytes);

    IndexBuffer& indices = *mesh->indexBuffer;
    EXPECT_EQ(indices.indexSize, 2);
    // Twelve bytes are the six 2-byte indices 0, 1, 2, 0, 2, 3, each little-endian, low byte
    // first, copied unchanged from the file.
    EXPECT_EQ(bufferBytes(indices, 12),
              (std::vector<uint8_t>{0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0}));
    ASSERT_EQ(mesh->bins.size(), 1u);
    EXPECT_EQ(mesh->bins[0].indexCount, 6);
    EXPECT_EQ(mesh->boneNames, file.boneNames);
    ASSERT_EQ(mesh->skinRecords.size(), 2u);
    EXPECT_EQ(mesh->skinRecords[0].values[1], 2u);

    // After the load, no array buffer may remain bound, so later code that binds its own buffers
    // starts from zero.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(gl.logText(), "");
}

// The quad fills the viewport and writes its texture coordinate (0.25, 0.75) as colour: with
// the wrong index type it would draw other triangles, or none.
TEST(MeshGL, TwoAndFourByteIndicesDrawThroughTheirVertexArray)
{
    ProgramWorld world;
    REQUIRE_GL_CONTEXT(world.gl);
    Program* program = world.twoStage("mesh");
    ASSERT_NE(program, nullptr);
    const struct {
        uint16_t indexSize;
        GLenum indexType;
    } cases[] = {{2, GL_UNSIGNED_SHORT}, {4, GL_UNSIGNED_INT}};
    for (const auto& c : cases) {
        MeshFile file;
        file.indexSize = c.indexSize;
        file.write("quad.rmsh");
        Ref<Mesh> mesh = RAWMeshLoader().load("quad.rmsh");
        ASSERT_TRUE(mesh);
        Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
            program, mesh->vertexBuffer.get(), mesh->indexBuffer.get());
        EXPECT_EQ(array->indexSize, c.indexSize);

        Ref<Device> device = new Device();
        Ref<Framebuffer> target = colourTarget(8, 8);
        device->setFramebuffer(target.get());
        device->setClearColor(0, 0, 0, 0);
        device->clear(GL_COLOR_BUFFER_BIT);
        device->setProgram(program);
        device->setVertexArrayObject(array.get());
        EXPECT_EQ(device->indexType, c.indexType) << c.indexSize;
        // Draws the file's only bin, six indices making two triangles that together cover the
        // whole 8 by 8 target.
        SubModel(mesh->bins[0]).draw(device.get(), 0);
        // Unbinding both leaves no vertex array or framebuffer bound, so the next case and
        // readPixel see a clean state.
        device->setVertexArrayObject(nullptr);
        device->setFramebuffer(nullptr);
        // The four corner pixels lie in different triangles of the quad, so a wrong index type
        // that drops or scrambles a triangle leaves at least one corner black.
        const std::pair<int, int> corners[] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
        // Red 64 and green 191 are 0.25 and 0.75 scaled to 255 and rounded: 63.75 becomes 64,
        // 191.25 becomes 191.
        for (const auto& [x, y] : corners)
            EXPECT_EQ(readPixel(target->name, x, y), (std::array<int, 4>{64, 191, 0, 255}))
                << c.indexSize << "-byte indices at " << x << "," << y;
    }
    EXPECT_EQ(world.gl.logText(), "");
}

TEST(MeshGL, AGzipFileLoadsTheSameMeshAsItsPlainBytes)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    MeshFile file = skinnedQuad();
    file.indexSize = 4;
    OutputStream bytes;
    const std::vector<uint8_t> plain = file.bytes();
    bytes.write(plain.data(), plain.size());
    ASSERT_TRUE(bytes.save("quad.rmsh", false));
    ASSERT_TRUE(bytes.save("quad.rmzh", true));
    ASSERT_NE(readFile("quad.rmzh"), readFile("quad.rmsh"));

    RAWMeshLoader loader;
    Ref<Mesh> a = loader.load("quad.rmsh");
    Ref<Mesh> b = loader.load("quad.rmzh");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(bufferBytes(*a->vertexBuffer, 80), bufferBytes(*b->vertexBuffer, 80));
    EXPECT_EQ(bufferSize(*b->indexBuffer), 24);
    EXPECT_EQ(bufferBytes(*a->indexBuffer, 24), bufferBytes(*b->indexBuffer, 24));
    EXPECT_EQ(b->indexBuffer->indexSize, 4);
    EXPECT_EQ(a->bins.size(), b->bins.size());
    EXPECT_EQ(std::memcmp(a->bins.data(), b->bins.data(), sizeof(DrawRange)), 0);
    EXPECT_EQ(a->boneNames, b->boneNames);
    EXPECT_EQ(std::memcmp(a->skinRecords.data(), b->skinRecords.data(),
                          a->skinRecords.size() * sizeof(SkinRecord)), 0);

    // The software path is checked too, since it reads the same two files through its own load.
    Ref<SoftwareMesh> c = loader.loadSoftware("quad.rmsh");
    Ref<SoftwareMesh> d = loader.loadSoftware("quad.rmzh");
    ASSERT_TRUE(c);
    ASSERT_TRUE(d);
    ASSERT_EQ(c->vertices.size(), d->vertices.size());
    EXPECT_EQ(std::memcmp(c->vertices.data(), d->vertices.data(),
                          c->vertices.size() * sizeof(SoftwareVertex)), 0);
    ASSERT_EQ(c->triangles.size(), d->triangles.size());
    EXPECT_EQ(std::memcmp(c->triangles.data(), d->triangles.data(),
                          c->triangles.size() * sizeof(SoftwareTriangle)), 0);
    EXPECT_EQ(c->indices, d->indices);
    EXPECT_EQ(gl.logText(), "");
}
