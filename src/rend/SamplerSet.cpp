// SamplerSet: the textures one draw samples, each paired with the texture unit its program gave
// the sampler name. Entries always hold a texture: additions without one are refused.
#include "rend/SamplerSet.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/DeviceError.h"
#include "rend/Program.h"

static const char* const sourceUnit = "src/rend/SamplerSet";

bool SamplerSet::addTexture(Program* program, const std::string& samplerName, Texture* texture)
{
    if (!program)
        return false;
    const SamplerInfo* info = program->findSampler(samplerName);
    if (!info) {
        Log::instance()->printf("\t%s: missing texture sampler %s", program->name.c_str(),
                                samplerName.c_str());
        return false;
    }
    if (!texture)
        return false;
    entries.push_back({Ref<Texture>(texture), info->unit});
    return true;
}

bool SamplerSet::addTexture(Program* program, const std::string& samplerName,
                            const std::string& textureName)
{
    return addTexture(program, samplerName, textureRegistry().find(textureName));
}

void SamplerSet::bindSampler()
{
    for (SamplerBinding& entry : entries) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(entry.unit));
        CHECK_GL("SamplerSet::bindSampler");
        entry.texture->bind();
    }
}

void SamplerSet::unbindSampler()
{
    for (SamplerBinding& entry : entries) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(entry.unit));
        CHECK_GL("SamplerSet::unbindSampler");
        entry.texture->unbind();
    }
}
