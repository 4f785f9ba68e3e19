// The textures a draw samples, each bound to the texture unit a program gave its sampler name.
// The device binds and unbinds whole sets.
#pragma once

#include "core/Object.h"
#include "rend/Texture.h"

#include <string>
#include <vector>

class Program;

struct SamplerBinding {
    Ref<Texture> texture;
    int32_t unit = 0;
};

class SamplerSet : public Object {
public:
    // Appends {texture, unit of samplerName in program}. Logs "\t%s: missing texture sampler %s"
    // when the program has no such sampler; adds nothing when program or texture is missing.
    bool addTexture(Program* program, const std::string& samplerName, Texture* texture);
    // The same with the texture looked up by name in the texture registry.
    bool addTexture(Program* program, const std::string& samplerName,
                    const std::string& textureName);

    void bindSampler();   // for each entry: select its unit, bind the texture
    void unbindSampler(); // for each entry: select its unit, bind 0 to the texture's target

    std::vector<SamplerBinding> entries;
};
