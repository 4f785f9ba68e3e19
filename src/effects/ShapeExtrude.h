// Tubes swept along shape functors (the clock's growing pipes): profiles, segments and their
// vertex and index layout, the ring writer and the per-frame growth rule (CPU, testable without
// a context), and the mesh that build() makes and map/update/unmap rewrite each frame.
// Each segment owns its profile (profile k for segment k) and its functor (deleted here).
#pragma once

#include "core/Object.h"
#include "effects/WormShape.h"
#include "rend/Mesh.h"

#include <cstdint>
#include <vector>

class ShapeFunctor;

class ShapeExtrude : public Object {
public:
    static constexpr int32_t floatsPerVertex = 8; // position, normal, uv (tubeFloatsPerVertex)

    struct Segment {
        float start = 0, end = 0, reserved = 0;
        int32_t rings = 0;           // R = int((end − start) × ringsPerUnit)
        int32_t firstIndex = 0;
        int32_t ringVertexCount = 0; // R × P
        int32_t firstCapVertex = 0;  // start cap: P reversed copies + centre; then the end cap
        int32_t firstVertex = 0;
    };

    ShapeExtrude() = default;
    ~ShapeExtrude() override;

    void newProfile();
    void addPoint(float x, float y, float nx, float ny); // to the last profile
    void copyFirstProfile();
    void addSegment(ShapeFunctor* functor, float start, float end); // takes ownership
    void setTiling(float u, float v);                                // at least 0.0001 each

    // layout, then the mesh: dynamic-draw vertices holding every segment as before its window
    // (nothing shows until a frame grows it), static indices. Empty (and nothing built) when
    // layout refuses. GL context.
    Ref<Mesh> build();
    // Per frame: map, update(t) (writeAll into the mapped buffer, only once built), unmap.
    void map();
    void update(float t);
    void unmap();

    // Segment records, vertexCount and indexCount. False when a segment has fewer than two
    // rings, no profile of its own or a profile of fewer than two points.
    bool layout();
    // Rings of segment k spread over [start, end] (the first at start, the last at end), then
    // its caps: the start cap faces back along the first tangent, the end cap forward. The
    // profile is drawn at `width` times the path's scale (0 collapses every ring to its centre).
    void writeSegment(size_t k, float end, float* vertices, float width = 1.0f);
    // The growth rule at time t: a segment before its window is a sliver 0.0001 long collapsed
    // to its path (nothing to see: a sliver of full width would show as a disc of the profile),
    // inside it reaches t, after it it is whole.
    void writeAll(float t, float* vertices);
    // Quads between rings facing out of an anticlockwise profile, then the two cap fans:
    // 6·R·P indices a segment.
    void writeIndices(std::vector<uint32_t>& out) const;

    std::vector<ShapeFunctor*> paths;
    std::vector<std::pair<float, float>> windows;
    std::vector<std::vector<ProfilePoint>> profiles;
    // Per segment, the positions of its first and last ring (2 × P, sized by layout): the caps
    // are built from these, never from the mapped vertex buffer.
    std::vector<std::vector<Vec3>> caps;
    std::vector<Segment> segments;
    float uTiling = 1, vTiling = 1;
    float capUScale = 1, capVScale = 1;
    uint32_t ringsPerUnit = 8;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    Ref<Mesh> mesh;
    bool animated = false;
    float* mapped = nullptr;
};
