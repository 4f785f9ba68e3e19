// Effect meshes: buffers created empty or from the index list, rewritten through one map a frame.
#include "effects/EffectMesh.h"

namespace {

void bufferIndices(IndexBuffer& buffer, int32_t usage, const std::vector<uint32_t>& indices)
{
    if (buffer.indexSize == 2) {
        const std::vector<uint16_t> narrow(indices.begin(), indices.end());
        buffer.bufferData(usage, GLsizeiptr(narrow.size() * 2), narrow.data());
    } else {
        buffer.bufferData(usage, GLsizeiptr(indices.size() * 4), indices.data());
    }
}

} // namespace

Ref<Mesh> makeEffectMesh(int32_t vertexCount, int32_t vertexUsage,
                         const std::vector<uint32_t>& indices, int32_t indexUsage)
{
    Ref<Mesh> mesh(new Mesh);
    mesh->vertexBuffer = new VertexBuffer;
    VertexBuffer& vertices = *mesh->vertexBuffer;
    vertices.create();
    vertices.bind();
    vertices.bufferData(vertexUsage, GLsizeiptr(vertexCount) * 32, nullptr);
    vertices.stride = 32;
    vertices.addAttribute(SemanticPosition, 0, 3);
    vertices.addAttribute(SemanticNormal, 12, 3);
    vertices.addAttribute(SemanticTexcoord, 24, 2);
    vertices.unbind();

    mesh->indexBuffer = new IndexBuffer;
    IndexBuffer& index = *mesh->indexBuffer;
    // A count below 65,536 alone would allow 16 bits for indices that do not fit them.
    index.indexSize = indices.size() < 65536 && vertexCount <= 65536 ? 2 : 4;
    index.create();
    index.bind();
    bufferIndices(index, indexUsage, indices);
    index.unbind();

    const int32_t count = int32_t(indices.size());
    mesh->bins.push_back(DrawRange{0, count - 1, count, 0, vertexCount - 1, 4});
    return mesh;
}

void uploadEffectIndices(Mesh& mesh, const std::vector<uint32_t>& indices)
{
    IndexBuffer& index = *mesh.indexBuffer;
    index.bind();
    bufferIndices(index, index.usage, indices);
    index.unbind();
    const int32_t count = int32_t(indices.size());
    mesh.bins[0].reserved = count - 1;
    mesh.bins[0].indexCount = count;
}

float* mapVertices(Mesh& mesh)
{
    mesh.vertexBuffer->bind();
    return static_cast<float*>(mesh.vertexBuffer->map());
}

void unmapVertices(Mesh& mesh)
{
    mesh.vertexBuffer->unmap();
    mesh.vertexBuffer->unbind();
}
