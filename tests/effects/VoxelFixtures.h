// The voxel capture's one source for the tests and the benchmark: a mesh of plain positions and
// 32-bit triangles uploaded, its vertex array built on the capture's program, one sub-model
// drawing all of it. Header only, so the benchmark needs no test library.
#pragma once

#include "effects/VoxelCapture.h"
#include "rend/BufferObject.h"
#include "rend/Device.h"
#include "scene/Model.h"

#include <cstdint>
#include <vector>

// Null when the capture has no program or the array does not build.
inline Ref<SubModel> setOnlySource(VoxelCapture& capture, const std::vector<float>& positions,
                                   const std::vector<uint32_t>& triangles)
{
    if (!capture.program)
        return nullptr;
    Ref<VertexBuffer> vertices = new VertexBuffer();
    vertices->stride = 12;
    vertices->addAttribute(SemanticPosition, 0, 3);
    vertices->create();
    vertices->bind();
    vertices->bufferData(StaticDraw, positions.size() * sizeof(float), positions.data());
    vertices->unbind();
    Ref<IndexBuffer> indices = new IndexBuffer();
    indices->indexSize = 4;
    indices->create();
    indices->bind();
    indices->bufferData(StaticDraw, triangles.size() * sizeof(uint32_t), triangles.data());
    indices->unbind();
    capture.array = VertexArrayObjectBuilder::buildVertexArrayObject(
        capture.program.get(), vertices.get(), indices.get());
    if (!capture.array)
        return nullptr;
    capture.array->indexSize = 4;
    DrawRange range;
    range.indexCount = int32_t(triangles.size());
    range.highestVertex = int32_t(positions.size() / 3 - 1);
    range.primitive = PrimitiveTriangles;
    Ref<SubModel> source = new SubModel(range);
    capture.sources.assign(1, source);
    return source;
}
