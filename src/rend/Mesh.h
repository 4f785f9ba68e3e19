// Meshes read from the engine's mesh files. Mesh is the GPU form: vertex and index buffers
// holding the file's bytes unchanged, the draw ranges (index bins) and the skinning tables.
// SoftwareMesh is the CPU form effects do geometry on: vertex records, one triangle with its
// plane per index triple, widened indices and the draw ranges. Both are built from a MeshData.
#pragma once

#include "core/Object.h"
#include "rend/BufferObject.h"
#include "rend/MeshData.h"

#include <string>
#include <vector>

class Mesh : public Object {
public:
    // Uploads the vertex and index bytes as they are (static draw) into new buffers.
    static Ref<Mesh> fromData(const MeshData& data);

    std::string name; // the mesh registry's key
    Ref<VertexBuffer> vertexBuffer;
    Ref<IndexBuffer> indexBuffer;
    std::vector<DrawRange> bins;
    std::vector<std::string> boneNames;
    std::vector<SkinRecord> skinRecords;
};

// Neighbour lists the effects fill in; a mesh load leaves 16 entries of -1 and a count of 0.
struct MeshLinks {
    int32_t links[16];
    int32_t count;
};

// Attributes the file leaves out, and the words kept for the effects, are zero.
struct SoftwareVertex {
    float position[3];
    float normal[3];
    float tangent[4];
    float texcoord[2];
    uint8_t colour[4];
    uint32_t user[8];
    MeshLinks links[2];
};

struct SoftwareTriangle {
    uint32_t indices[3];
    float normal[3];  // normalize(cross(p1 - p0, p2 - p0)); zero for a degenerate triangle
    float distance;   // -dot(p0, normal), so dot(p, normal) + distance is 0 on the plane
    uint32_t user;
    MeshLinks links[2];
};

class SoftwareMesh : public Object {
public:
    // One triangle per consecutive index triple (0-1-2, 3-4-5, ...), whatever the bins' primitive
    // types; a trailing one or two indices make none.
    static Ref<SoftwareMesh> fromData(const MeshData& data);

    std::vector<SoftwareVertex> vertices;
    std::vector<SoftwareTriangle> triangles;
    std::vector<uint32_t> indices;
    std::vector<DrawRange> bins;
};
