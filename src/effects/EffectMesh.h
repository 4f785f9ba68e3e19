// The mesh every CPU-rewritten effect draws (extrusion, worm, flagellum): position, normal and
// uv in 32-byte vertices, one index list, one triangle draw range. Indices are 16-bit while both
// the count and the vertices fit, 32-bit otherwise. Needs a current GL context.
#pragma once

#include "rend/Mesh.h"

#include <cstdint>
#include <vector>

// vertexCount vertices of storage (no data) with the given usage, the indices uploaded with
// indexUsage, and the draw range {0, count − 1, count, 0, vertices − 1, triangles}.
Ref<Mesh> makeEffectMesh(int32_t vertexCount, int32_t vertexUsage,
                         const std::vector<uint32_t>& indices, int32_t indexUsage);

// Replaces the index data (the worm's changes with its ring count), keeping the index size.
void uploadEffectIndices(Mesh& mesh, const std::vector<uint32_t>& indices);

// Binds and maps the vertex buffer write-only; unmapVertices unmaps and unbinds.
float* mapVertices(Mesh& mesh);
void unmapVertices(Mesh& mesh);
