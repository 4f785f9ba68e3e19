// MeshWriter: the writing mirror of the engine's mesh reader (RAWMeshLoader). Collects vertices,
// triangles and draw ranges, derives normals and tangents, and writes "RMSH" files, plain or
// gzip-compressed when the path contains ".rmzh". Ranges are contiguous index spans in the order
// they were begun: that order is the sub-mesh order the texture-set tables count on.
#pragma once

#include "core/Stream.h"
#include "rend/MeshData.h" // MeshFlag
#include "scene/Model.h"   // DrawRange

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct MeshVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float tangent[4] = {0, 0, 0, 1}; // xyz along +u, w the bitangent's handedness
    float texcoord[2] = {0, 0};
    uint8_t colour[4] = {255, 255, 255, 255};
};

class MeshWriter {
public:
    static constexpr uint32_t defaultFlags = MeshPosition | MeshNormal | MeshTangent | MeshTexcoord;

    explicit MeshWriter(uint32_t flags = defaultFlags) : flags(flags) {}

    uint32_t addVertex(const MeshVertex& vertex);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Starts a new draw range at the current end of the index data. A range left empty is still
    // written (index count 0), so a table's positions never shift.
    void beginRange();

    // Appends another mesh's vertices and indices as one new range: parts built apart (one per
    // texture set) join in table order whatever order they were built in.
    void appendRange(const MeshWriter& part);

    // Area-weighted normals of the triangles sharing each vertex: hard edges come from
    // vertices the caller did not share.
    void computeNormals();
    // Tangents from the texture-coordinate gradients, orthogonalised against the normal; w is
    // -1 where the mapping is mirrored. Triangles with degenerate UVs contribute nothing, and a
    // vertex left without a direction gets any unit vector perpendicular to its normal.
    void computeTangents();

    // Index size 2 while every vertex fits 16 bits, else 4; forceIndexSize overrides (2 or 4).
    int32_t indexSize() const;
    void encode(OutputStream& out) const;
    bool save(const std::string& path) const;

    uint32_t flags;
    int32_t forceIndexSize = 0;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawRange> ranges;
};

} // namespace tools
