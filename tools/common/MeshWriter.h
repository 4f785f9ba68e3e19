// MeshWriter: the writing mirror of the engine's mesh reader (RAWMeshLoader). Collects vertices,
// triangles and draw ranges, derives normals and tangents, and writes "RMSH" files, plain or
// gzip-compressed when the path contains ".rmzh". Ranges are contiguous index spans in the order
// they were begun: that order is the sub-mesh order the texture-set tables count on.
#pragma once

#include "core/Stream.h"
#include "core/Vec3.h"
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

    // Splits every triangle of a range into four at its edges' midpoints, the whole range at
    // once (so an edge two triangles share is split the same way on both sides and no crack
    // opens), as many times as that range needs for every triangle to fit a voxel capture at s
    // cells per unit. Midpoints interpolate every attribute; normals and tangents are made unit
    // length again. Ranges keep their order and their texture sets.
    void tessellateForVoxels(float s);
    // Triangles that would not fit a voxel capture at s cells per unit.
    size_t voxelOverflows(float s) const;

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

// One triangle of a voxel capture gives at most this many records and tests at most this many
// columns (the capture program's limits).
constexpr float voxelRecordLimit = 256.0f;
constexpr float voxelColumnLimit = 4096.0f;

// The most records the triangle (a, b, c) can give on a grid of s cells per unit, wherever it
// is placed and however it is turned: a convex region of area A and perimeter P holds at most
// A + P/2 + 1 points of a unit lattice, and projecting the triangle onto the capture's plane
// only shrinks both.
float voxelRecordBound(Vec3 a, Vec3 b, Vec3 c, float s);
// The most columns the capture tests for it: its bounding square in cells, a cell's slack on
// every side.
float voxelColumnBound(Vec3 a, Vec3 b, Vec3 c, float s);
// Within both limits.
bool fitsVoxelCapture(Vec3 a, Vec3 b, Vec3 c, float s);

} // namespace tools
