// The content loader's inside: the sink that turns each record of the description into GL
// objects and files them in their registries, one source file per section. Each record that
// cannot be made logs its own failure line and answers false; the entry point closes the log
// section.
#pragma once

#include "runtime/ContentDescription.h"
#include "rend/DeviceLimits.h"
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "rend/RAWMeshLoader.h"
#include "rend/ShaderLoader.h"

namespace content {

class ContentMaker : public DescriptionSink {
public:
    ContentMaker(const ContentContext& context, SongSettings& settings)
        : context(context), settings(settings)
    {
        shaders.shaderDirectory = context.dataDirectory + "shaders/";
    }

    void enterSection(const char* name) override;
    bool song(const SongRecord& record) override;
    bool target(const TargetRecord& record) override;
    bool framebuffer(const FramebufferRecord& record) override;
    bool program(const ProgramRecord& record) override;
    bool texture(const TextureRecord& record) override;
    bool mesh(const MeshRecord& record) override;

private:
    const ContentContext& context;
    SongSettings& settings;
    DeviceLimits limits;   // asked when the framebuffers section starts
    ShaderLoader shaders;
    RAWMeshLoader meshes;
    PNGLoader png;         // kept over the textures section: premultiply is set per image
    JPEGLoader jpeg;
};

// Applies the state to a created texture (binds and unbinds it).
void applyTextureState(Texture* texture, const TextureState& state);

} // namespace content
