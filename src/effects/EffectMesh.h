// The mesh every CPU-rewritten effect draws (extrusion, worm, flagellum): position, normal and
// uv in 32-byte vertices, one index list, one triangle draw range. Indices are 16-bit while both
// the count and the vertices fit, 32-bit otherwise. Needs a current GL context.
#pragma once

#include "rend/Mesh.h"

#include <cstdint>
#include <vector>

// vertexCount vertices of storage (no data) with the given usage, index storage for
// max(indexCapacity, count) indices with indexUsage holding the indices, and the draw range
// {0, count − 1, count, 0, vertices − 1, triangles}.
Ref<Mesh> makeEffectMesh(int32_t vertexCount, int32_t vertexUsage,
                         const std::vector<uint32_t>& indices, int32_t indexUsage,
                         int32_t indexCapacity = 0);

// Rewrites the leading indices through one write-only map (no allocation; the worm's change
// with its ring count) and the draw range's counts. Indices beyond capacity (the storage the
// mesh was made with) are dropped.
void uploadEffectIndices(Mesh& mesh, const std::vector<uint32_t>& indices, int32_t capacity);

// Binds and maps the vertex buffer write-only; unmapVertices unmaps and unbinds.
float* mapVertices(Mesh& mesh);
void unmapVertices(Mesh& mesh);
