// The metaballs' surface: a cube grid of 56 cells a side holding a field of balls (a value and an
// unnormalised gradient per lattice point) that decays from frame to frame, polygonised by
// marching cubes into one stream-draw vertex buffer (position, normal: 24 bytes a vertex) that
// CubeGridDrawable draws in one call. The field and the polygoniser need no GL context.
#pragma once

#include "core/Object.h"
#include "core/Vec3.h"
#include "rend/BufferObject.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

// The published marching-cubes triangle table: case c (bit n set when corner n is below the iso
// level) as edge triples in table winding, ended by -1. A cube's corners from its lowest lattice
// point (i, j, k): 0 (i,j,k), 1 (i,j,k+1), 2 (i,j+1,k+1), 3 (i,j+1,k), and 4 to 7 the same at
// i + 1; its edges 0-1, 1-2, 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-4, 1-5, 2-6, 3-7.
extern const int8_t cubeTriangles[256][16];

class CubeGrid : public Object {
public:
    static constexpr int32_t defaultCells = 56;
    static constexpr int32_t floatsPerVertex = 6; // position, normal
    static constexpr int32_t vertexBytes = 24;

    // The CPU half of create: cells, counts, the lattice for `size` (the grid cube's edge,
    // centred on the origin) and the cleared field, replacing whatever was there. No GL.
    void layout(float gridSize);
    // layout(gridSize), then the vertex buffer of vertexCapacity vertices, no data. False, with
    // a log line, when the buffer cannot be made. GL context.
    bool create(float gridSize, float iso = 1.0f);

    // Multiplies the field by f: 0 clears it, 0 < f < 1 lets the last frame's balls fade, 1 keeps
    // them. A decay that is not finite clears too, rather than poisoning every later frame.
    void scale(float f);
    // Adds a ball's falloff and gradient to the lattice points within its radius. Balls with a
    // non-finite centre, strength or radius, or a radius not above 0 (or whose square overflows),
    // are ignored. A point exactly at the centre gets the value but no gradient.
    void addBall(const Vec3& centre, float strength, float radius);

    // Opens the frame's write: orphans the vertex buffer and maps room for the largest surface
    // the grid can make (only what polygonise writes is flushed, so the cost follows the frame,
    // not the 160 MB store). The counts restart at 0: the orphaned store no longer holds the
    // last frame. False, mapped null, when the map fails. GL context.
    bool map();
    // Flushes the vertices written since map and unmaps.
    void unmap();
    // The surface at iso into the open write; nothing at all when none is open.
    void polygonise(float iso);
    // The polygoniser itself: the surface at iso into out, which has room for `capacity`
    // vertices of floatsPerVertex floats, cube by cube (k fastest, then j, then i), each cube's
    // triangles in the table's order wound the other way round: counter-clockwise seen from
    // where the normals point, away from the balls. A triangle is written only while
    // vertexCount + 3 < capacity; the first that fails ends the surface. Sets and answers
    // vertexCount (and triangleCount).
    int32_t polygoniseInto(float iso, float* out, int32_t capacity);

    // Lattice point (i, j, k), 0 ≤ i, j, k ≤ cells; i runs along x, j along y, k along z.
    float value(int32_t i, int32_t j, int32_t k) const;
    Vec3 gradient(int32_t i, int32_t j, int32_t k) const;
    Vec3 position(int32_t i, int32_t j, int32_t k) const;

    Ref<VertexBuffer> vertexBuffer;
    float* mapped = nullptr; // while a frame's write is open
    int32_t cells = defaultCells;
    float size = 1.0f;
    float isoLevel = 1.0f;
    int32_t gridPointCount = 0; // (cells + 1)³
    int32_t cubeCount = 0;      // cells³
    int32_t triangleCount = 0;
    int32_t vertexCount = 0;
    int32_t vertexCapacity = 0; // gridPointCount × 36; may be lowered for a smaller surface

private:
    // Lattice rows run along z, padded to rowFloats so vector loops need no scalar tail; a row
    // keeps its values and gradient components side by side.
    static constexpr int32_t rowFloats = 64;
    struct alignas(64) Row {
        float value[rowFloats];
        float gx[rowFloats];
        float gy[rowFloats];
        float gz[rowFloats];
    };
    // The lattice points the surface is looked for at, [i0, i1) × [j0, j1) (all of k).
    struct Region {
        int32_t i0, i1, j0, j1;
    };

    int32_t points() const { return cells + 1; }
    const Row& row(int32_t i, int32_t j) const { return rows[size_t(i * points() + j)]; }
    // A row as the kernels see it: its value, x, y and z gradient arrays one after the other.
    const float* rowData(int32_t i, int32_t j) const;
    void classify(const Region& region, float iso);
    // The vertex of every crossed edge in plane i (into the plane slots `slot`) or between
    // planes i and i + 1 (the x slots), at slot (j · rowFloats + k) of its lower end.
    void planeEdges(const Region& region, int32_t i, int32_t slot, float iso);
    void crossEdges(const Region& region, int32_t i, float iso);
    // The triangles of the cubes between planes i and i + 1, the lower plane's edges in `slot`.
    int32_t emitSlab(const Region& region, int32_t i, int32_t slot, float*& out,
                     int32_t triangles, int32_t maxTriangles) const;

    std::vector<Row> rows;          // (cells + 1)² rows, x-major
    // Lattice coordinate by index, the same on every axis; 0 in the padding.
    alignas(64) float coordinates[rowFloats] = {};
    // Bounds [low, high) of the lattice points the field may be non-zero at since it was last
    // cleared, per axis; empty when low ≥ high.
    int32_t low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    // Per polygonise: bit k of a row's word is set when point k is below the iso level.
    std::vector<uint64_t> below;
    // Edge vertices, floatsPerVertex floats a lattice slot, written only where the surface
    // crosses: z and y edges of two neighbouring planes, and the x edges between them.
    std::vector<float> zEdges[2], yEdges[2], xEdges;
    int32_t mappedCapacity = 0; // the capacity the open write was mapped for
};

// Draws the grid's surface: one triangle draw of this frame's vertices, none for an empty frame.
// The vertex array is bound by the model node above it.
class CubeGridDrawable : public Drawable {
public:
    explicit CubeGridDrawable(CubeGrid* grid = nullptr) : grid(grid) {}
    void draw(Device* device, float time) override;

    Ref<CubeGrid> grid;
};
