// The robot's tentacles on the CPU: strands of points dragged behind a head (follow the leader),
// pushed out of a sphere round the body, and framed into ribbons with the shared PathFrame.
// writeRibbons is the body update() runs on the mapped vertex buffer; the CPU parts work and are
// tested without a context.
#pragma once

#include "core/Object.h"
#include "effects/EffectMath.h"
#include "rend/Mesh.h"

#include <cstdint>
#include <vector>

struct FlagellumStrand {
    Vec3 head;
    Vec3 reference;               // the frame vector carried from frame to frame
    bool frameInitialised = false;
    float segmentLength = 1.0f;
    float reserved = 1.0f;        // set to the segment length by initStrand
    float halfWidth = 0;
    int32_t firstPoint = 0;
    int32_t endPoint = 0;         // one past the strand's last point
};

class Flagellum : public Object {
public:
    // Ribbon vertices: position, normal, uv (stride 32 bytes).
    static constexpr int32_t floatsPerVertex = 8;

    // n strands of `segments` points, all at the origin. Refused (false, nothing changed) for
    // fewer than one strand or fewer than two points a strand: a ribbon needs a pair.
    bool create(int32_t strandCount, int32_t segments);
    // Lays strand i out straight from h along d at spacing L, its ribbon frame to be started
    // afresh. Points count from the strand's own first point: counted over the whole array,
    // later strands would start far from their head.
    void initStrand(int32_t i, const Vec3& direction, const Vec3& head, float length,
                    float halfWidth);
    // Head at p, the next point L along d, every further point dragged to L behind its leader
    // and out of the sphere (a point inside ends √(r² − q + 0.01) further out, q its squared
    // distance from the centre). A point dragged onto its leader keeps the last link's direction.
    void setHead(int32_t i, const Vec3& position, const Vec3& direction);

    // The mesh for the strands create made: stream-draw vertices, static indices. GL context.
    bool createMesh();
    // One write-only map of the vertex buffer, writeRibbons into it, unmap.
    void update();

    // Two vertices per point, point ± w·V with normal U and uv (0 or 1, (k − first)/segments).
    // The strand's reference comes from the start rule on first use and is carried after that,
    // so a ribbon never flips between frames.
    void writeRibbons(float* out);
    // Two triangles per pair of consecutive points, facing +U; strands × (segments − 1) × 6.
    void writeIndices(std::vector<uint32_t>& out) const;

    int32_t vertexCount() const { return int32_t(2 * points.size()); }

    Ref<Mesh> mesh;
    std::vector<FlagellumStrand> strands;
    std::vector<Vec3> points;
    int32_t segments = 0;
    Vec3 sphereCentre;
    float sphereRadius = 0; // 0 never pushes
};

// The scenes' steering of a strand: the direction of travel of its node, or the node's y axis
// (second row of its world matrix) when it moved less than 1e-3; plus a wobble of
// w·sin(t + head), normalised. Answers +y where everything cancels, never a NaN.
Vec3 strandDirection(const Vec3& head, const Vec3& previousHead, const float* worldMatrix, float t,
                     float wobble);
