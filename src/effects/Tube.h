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

// Writes one vertex at out and answers the position after it.
float* putTubeVertex(float* out, const Vec3& position, const Vec3& normal, float u, float v);

// The caps after the rings at ringVertices (which they copy positions from). The start cap
// faces −firstTangent, the end cap +lastTangent; cap uv = (x·capUScale, y·capVScale).
void writeTubeCaps(float* out, const float* ringVertices, int32_t rings,
                   const std::vector<ProfilePoint>& profile, const Vec3& firstTangent,
                   const Vec3& lastTangent, float capUScale, float capVScale);

// Quads between consecutive rings, facing out of an anticlockwise profile, then the two fans.
void appendTubeIndices(std::vector<uint32_t>& out, uint32_t firstVertex, uint32_t rings,
                       uint32_t p);
