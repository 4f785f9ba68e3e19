// The mesh loaders: MeshLoader, the interface the content loader calls, and RAWMeshLoader for
// the engine's own files ("rmsh" plain, "rmzh" gzip-compressed). Every failure writes one log
// line and answers null; a file that cannot be opened answers null without one.
#pragma once

#include "rend/Loader.h"
#include "rend/Mesh.h"

class InputStream;

class MeshLoader : public Loader {
public:
    // A GPU mesh from an already opened stream, from its position on.
    virtual Ref<Mesh> loadFromStream(InputStream& stream);
    virtual Ref<Mesh> load(const std::string& path);
    virtual Ref<SoftwareMesh> loadSoftware(const std::string& path);
};

class RAWMeshLoader : public MeshLoader {
public:
    RAWMeshLoader();

    Ref<Mesh> loadFromStream(InputStream& stream) override;
    // With the skinning section when the flags announce one; a bad one discards the mesh.
    Ref<Mesh> load(const std::string& path) override;
    // Skinning is not read. After a wrong index-bin version alone the mesh read so far is kept
    // (vertices, indices and their triangles, no bins), as stored content expects.
    Ref<SoftwareMesh> loadSoftware(const std::string& path) override;
};
