// Mesh and SoftwareMesh built from parsed mesh data. The GPU form keeps the file's vertex layout
// as the buffer layout (one block each, uploaded unchanged); the software form unpacks each
// vertex into a fixed record so effects can address attributes by name.
#include "rend/Mesh.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Where each attribute of meshAttributes lands in a vertex record, in the same order.
const size_t vertexFields[5] = {
    offsetof(SoftwareVertex, position), offsetof(SoftwareVertex, normal),
    offsetof(SoftwareVertex, tangent),  offsetof(SoftwareVertex, texcoord),
    offsetof(SoftwareVertex, colour),
};

void clearLinks(MeshLinks (&links)[2])
{
    for (MeshLinks& table : links) {
        for (int32_t& link : table.links)
            link = -1;
        table.count = 0;
    }
}

template <class T>
void uploadStatic(T& buffer, const std::vector<uint8_t>& bytes)
{
    buffer.create();
    buffer.bind();
    buffer.bufferData(StaticDraw, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    buffer.unbind();
}

SoftwareTriangle makeTriangle(const std::vector<SoftwareVertex>& vertices, const uint32_t* corner)
{
    SoftwareTriangle triangle = {};
    std::memcpy(triangle.indices, corner, sizeof triangle.indices);
    const float* p0 = vertices[corner[0]].position;
    const float* p1 = vertices[corner[1]].position;
    const float* p2 = vertices[corner[2]].position;
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate triangle (repeated or collinear corners) has no plane; normalising would
    // spread NaN into whatever the effects compute from it, so it keeps a zero plane.
    if (length > 0.0f) {
        for (int i = 0; i < 3; ++i)
            triangle.normal[i] = n[i] / length;
        triangle.distance = -(p0[0] * triangle.normal[0] + p0[1] * triangle.normal[1]
                              + p0[2] * triangle.normal[2]);
    }
    clearLinks(triangle.links);
    return triangle;
}

} // namespace

Ref<Mesh> Mesh::fromData(const MeshData& data)
{
    Ref<Mesh> mesh(new Mesh);
    mesh->vertexBuffer = new VertexBuffer;
    mesh->vertexBuffer->stride = data.stride;
    for (const MeshAttribute& attribute : meshAttributes)
        if (data.flags & attribute.flag)
            mesh->vertexBuffer->addAttribute(attribute.semantic,
                                             meshAttributeOffset(data.flags, attribute.flag),
                                             attribute.components);
    uploadStatic(*mesh->vertexBuffer, data.vertices);

    mesh->indexBuffer = new IndexBuffer;
    mesh->indexBuffer->indexSize = data.indexSize;
    uploadStatic(*mesh->indexBuffer, data.indices);

    mesh->bins = data.bins;
    mesh->boneNames = data.boneNames;
    mesh->skinRecords = data.skinRecords;
    return mesh;
}

Ref<SoftwareMesh> SoftwareMesh::fromData(const MeshData& data)
{
    Ref<SoftwareMesh> mesh(new SoftwareMesh);
    mesh->vertices.resize(data.vertexCount); // value-initialised: absent attributes read 0
    for (uint32_t v = 0; v < data.vertexCount; ++v) {
        SoftwareVertex& vertex = mesh->vertices[v];
        const uint8_t* stored = data.vertices.data() + size_t(v) * size_t(data.stride);
        for (size_t a = 0; a < 5; ++a) {
            const MeshAttribute& attribute = meshAttributes[a];
            const int32_t offset = meshAttributeOffset(data.flags, attribute.flag);
            if (offset >= 0)
                std::memcpy(reinterpret_cast<uint8_t*>(&vertex) + vertexFields[a],
                            stored + offset, size_t(attribute.bytes));
        }
        clearLinks(vertex.links);
    }

    mesh->indices.resize(data.indexCount);
    for (uint32_t i = 0; i < data.indexCount; ++i)
        mesh->indices[i] = data.index(i);

    // Every index names a vertex (the parse checked it), so the corners are all in range.
    mesh->triangles.reserve(data.indexCount / 3);
    for (uint32_t i = 0; i + 3 <= data.indexCount; i += 3)
        mesh->triangles.push_back(makeTriangle(mesh->vertices, mesh->indices.data() + i));

    mesh->bins = data.bins;
    return mesh;
}
