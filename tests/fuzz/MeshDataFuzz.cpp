// Fuzz target: the mesh file parser over arbitrary bytes, with and without the skinning section.
// A mesh that parsed must hold what its header promises: checked here, independently of the
// parser, because the GPU upload trusts it.
#include "rend/MeshData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void checkSound(const MeshData& mesh)
{
    if (mesh.stride != meshStride(mesh.flags))
        __builtin_trap();
    if (mesh.vertices.size() != static_cast<size_t>(mesh.vertexCount) * static_cast<size_t>(mesh.stride))
        __builtin_trap();
    if (mesh.indexSize != 2 && mesh.indexSize != 4)
        __builtin_trap();
    if (mesh.indices.size() != static_cast<size_t>(mesh.indexCount) * static_cast<size_t>(mesh.indexSize))
        __builtin_trap();
    for (uint32_t i = 0; i < mesh.indexCount; ++i)
        if (mesh.index(i) >= mesh.vertexCount)
            __builtin_trap();
    for (const DrawRange& bin : mesh.bins) {
        const int64_t first = bin.firstIndex;
        const int64_t count = bin.indexCount;
        if (first < 0 || count < 0 || first + count > static_cast<int64_t>(mesh.indexCount))
            __builtin_trap();
        if (count > 0 && (bin.lowestVertex < 0 || bin.highestVertex < bin.lowestVertex ||
                          static_cast<uint32_t>(bin.highestVertex) >= mesh.vertexCount))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool skinning : {false, true}) {
        InputStream in(std::vector<uint8_t>(data, data + size));
        MeshData mesh;
        if (parseMeshData(in, mesh, skinning))
            checkSound(mesh);
    }
    return 0;
}
