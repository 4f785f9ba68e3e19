// Effect meshes: buffers created empty or from the index list, rewritten through one map a frame.
#include "effects/EffectMesh.h"

#include "rend/Device.h"

#include <algorithm>

namespace {

// Narrows while it copies, so 16-bit buffers need no scratch array. The caller binds.
void writeIndices(IndexBuffer& buffer, const std::vector<uint32_t>& indices, size_t count)
{
    // A null map writes nothing. For 2-byte buffers each index is cut to its low 16 bits, which
    // keeps its value only below 65,536; makeEffectMesh picks 2 bytes only when the vertex count
    // allows that.
    void* memory = buffer.map();
    if (memory && buffer.indexSize == 2) {
        uint16_t* out = static_cast<uint16_t*>(memory);
        for (size_t i = 0; i < count; ++i)
            out[i] = uint16_t(indices[i]);
    } else if (memory) {
        std::copy(indices.begin(), indices.begin() + std::ptrdiff_t(count),
                  static_cast<uint32_t*>(memory));
    }
    buffer.unmap();
}

} // namespace

Ref<Mesh> makeEffectMesh(int32_t vertexCount, int32_t vertexUsage,
                         const std::vector<uint32_t>& indices, int32_t indexUsage,
                         int32_t indexCapacity)
{
    Ref<Mesh> mesh(new Mesh);
    mesh->vertexBuffer = new VertexBuffer;
    VertexBuffer& vertices = *mesh->vertexBuffer;
    vertices.create();
    vertices.bind();
    // The buffer gets storage only, 32 bytes a vertex: position at byte 0, normal at 12 and
    // texcoord at 24, matching the attributes below.
    vertices.bufferData(vertexUsage, GLsizeiptr(vertexCount) * 32, nullptr);
    vertices.stride = 32;
    vertices.addAttribute(SemanticPosition, 0, 3);
    vertices.addAttribute(SemanticNormal, 12, 3);
    vertices.addAttribute(SemanticTexcoord, 24, 2);
    vertices.unbind();

    mesh->indexBuffer = new IndexBuffer;
    IndexBuffer& index = *mesh->indexBuffer;
    // A count below 65,536 alone would allow 16 bits for indices that do not fit them.
    const size_t capacity = std::max(size_t(std::max(indexCapacity, 0)), indices.size());
    // For example, 600 indices over 300 vertices give 2 bytes, while 70,000 indices or 70,001
    // vertices give 4.
    index.indexSize = capacity < 65536 && vertexCount <= 65536 ? 2 : 4;
    index.create();
    index.bind();
    index.bufferData(indexUsage, GLsizeiptr(capacity) * index.indexSize, nullptr);
    // The storage past the given indices, up to capacity, is left unset for later
    // uploadEffectIndices calls.
    writeIndices(index, indices, indices.size());
    index.unbind();

    const int32_t count = int32_t(indices.size());
    // An empty index list gives a count of 0 and a last index of −1.
    mesh->bins.push_back(DrawRange{0, count - 1, count, 0, vertexCount - 1, PrimitiveTriangles});
    return mesh;
}

void uploadEffectIndices(Mesh& mesh, const std::vector<uint32_t>& indices, int32_t capacity)
{
    IndexBuffer& index = *mesh.indexBuffer;
    // For example, 900 indices with capacity 600 write only the first 600, and a negative capacity
    // writes none.
    const size_t count = std::min(indices.size(), size_t(std::max(capacity, 0)));
    index.bind();
    writeIndices(index, indices, count);
    index.unbind();
    // The range's last index, count − 1, is kept here as in makeEffectMesh.
    mesh.bins[0].reserved = int32_t(count) - 1;
    mesh.bins[0].indexCount = int32_t(count);
}

float* mapVertices(Mesh& mesh)
{
    mesh.vertexBuffer->bind();
    // The buffer stays bound even when the map answers null; unmapVertices is what unbinds it.
    return static_cast<float*>(mesh.vertexBuffer->map());
}

void unmapVertices(Mesh& mesh)
{
    mesh.vertexBuffer->unmap();
    mesh.vertexBuffer->unbind();
}
