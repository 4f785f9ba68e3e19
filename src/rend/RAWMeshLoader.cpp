// RAWMeshLoader: opens the file as a whole-file stream (zlib reads plain and gzip bytes alike,
// so ".rmzh" and a plain file of the same bytes load the same), parses it once with
// parseMeshData and builds the GPU or the software form from the result.
#include "rend/RAWMeshLoader.h"

#include "core/Stream.h"

Ref<Mesh> MeshLoader::loadFromStream(InputStream&) { return nullptr; }
Ref<Mesh> MeshLoader::load(const std::string&) { return nullptr; }
Ref<SoftwareMesh> MeshLoader::loadSoftware(const std::string&) { return nullptr; }

RAWMeshLoader::RAWMeshLoader()
{
    extensions = "rmsh:rmzh";
}

Ref<Mesh> RAWMeshLoader::loadFromStream(InputStream& stream)
{
    MeshData data;
    if (!parseMeshData(stream, data, true))
        return nullptr;
    return Mesh::fromData(data);
}

Ref<Mesh> RAWMeshLoader::load(const std::string& path)
{
    InputStream stream;
    if (!stream.open(path))
        return nullptr;
    return loadFromStream(stream);
}

Ref<SoftwareMesh> RAWMeshLoader::loadSoftware(const std::string& path)
{
    InputStream stream;
    if (!stream.open(path))
        return nullptr;
    MeshData data;
    // The parse checks vertices and indices before it reads the bin header, so what it kept
    // when only that header's version was wrong is a whole mesh without draw ranges.
    if (!parseMeshData(stream, data, false) && !data.binVersionRejected)
        return nullptr;
    return SoftwareMesh::fromData(data);
}
