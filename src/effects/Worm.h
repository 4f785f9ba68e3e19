// A worm, CPU side: a tube of superformula cross-section whose ring i lies where the head was i
// ring spacings ago, tapering in over its first four rings. update() runs writeRings on the
// mapped vertex buffer and rewrites the indices; the CPU parts work without a context.
// The worm owns its path functor.
#pragma once

#include "core/Object.h"
#include "effects/WormShape.h"
#include "rend/Mesh.h"

#include <cstdint>
#include <vector>

class Worm : public Object {
public:
    ~Worm() override { delete path; }

    // The superformula parameters; a scale below 0.0001 becomes 0.0001.
    void setShape(float a, float b, float m, float n1, float n2, float n3, float scale);
    void setTiling(float u, float v) { uTiling = u, vTiling = v; }
    // The CPU half of create(length): the profile of `sides` points and maxRings. False when
    // fewer than two rings fit or the profile has fewer than three points.
    bool layout(float wormLength);

    // layout(length), then the mesh at full capacity (stream-draw vertices, static indices for
    // every ring). GL context.
    bool create(float wormLength);
    // One write-only map of the vertex buffer for writeVertices; the indices are rewritten only
    // when the ring count differs from the one they were last written for (the intro's worms
    // keep all their rings, so their frames map once). Nothing changes when no ring is written.
    // Allocates nothing.
    void update(float visibleLength, float headTime);

    // The body of update(visibleLength, headTime): m = min(maxRings, int(ringsPerUnit·l)) rings
    // spaced l/m apart (l = visible length up to `length`) with their caps, and the 6·m·P indices
    // for them. Answers m, or 0 with nothing written when m ≤ 1.
    int32_t writeRings(float visibleLength, float headTime, float* vertices,
                       std::vector<uint32_t>& indices);
    // writeRings without the indices; never reads from vertices (a write-only mapping).
    int32_t writeVertices(float visibleLength, float headTime, float* vertices);

    int32_t vertexCapacity() const { return sides * (maxRings + 2) + 2; }
    int32_t indexCapacity() const { return sides * (6 * maxRings + 3) + 3; }

    std::vector<ProfilePoint> profile;
    WormFunctor* path = nullptr;
    Ref<Mesh> mesh;
    std::vector<uint32_t> indexScratch; // reused every frame
    std::vector<Vec3> caps;             // first and last ring positions (2 × P), for the caps
    int32_t indexedRings = 0;           // the ring count the index buffer holds
    float uTiling = 1, vTiling = 4;
    Superformula shape;
    int32_t sides = 8;
    uint32_t ringsPerUnit = 4;
    float length = 1;
    int32_t maxRings = 4;
};
