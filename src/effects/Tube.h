// What the extrusion and the worm share once their rings are framed: the vertex record, the two
// cap fans and the index list of a tube of R rings of P profile points. Layout per tube: R·P ring
// vertices, then the start cap (P reversed copies of the first ring and a centre), then the end
// cap (P copies of the last ring and a centre): R·P + 2P + 2 vertices, 6·R·P indices.
#pragma once

#include "effects/EffectMath.h"
#include "effects/WormShape.h"

#include <cstdint>
#include <vector>

constexpr int32_t tubeFloatsPerVertex = 8; // position, normal, uv

// Keeps the position of profile point j of ring i when that ring is the first or the last of
// `rings`, for writeTubeCaps.
inline void saveCapPosition(std::vector<Vec3>& capRings, int32_t i, int32_t rings, int32_t j,
                            const Vec3& position)
{
    const size_t p = capRings.size() / 2;
    if (i == 0)
        capRings[size_t(j)] = position;
    if (i == rings - 1)
        capRings[p + size_t(j)] = position;
}

// Writes one vertex at out and answers the position after it.
float* putTubeVertex(float* out, const Vec3& position, const Vec3& normal, float u, float v);

// The caps, from the positions of the first ring (capRings[0 .. P)) and the last ring
// (capRings[P .. 2P)) that the ring writer saved as it went: the rings themselves sit in a
// write-only mapping, which must never be read back. The start cap faces −firstTangent, the
// end cap +lastTangent; cap uv = (x·capUScale, y·capVScale).
void writeTubeCaps(float* out, const std::vector<Vec3>& capRings,
                   const std::vector<ProfilePoint>& profile, const Vec3& firstTangent,
                   const Vec3& lastTangent, float capUScale, float capVScale);

// Quads between consecutive rings, facing out of an anticlockwise profile, then the two fans.
void appendTubeIndices(std::vector<uint32_t>& out, uint32_t firstVertex, uint32_t rings,
                       uint32_t p);
