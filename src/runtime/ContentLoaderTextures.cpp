// ContentLoaderTextures: the textures section's records made. Images go to the first loader
// whose extension list takes the file (PNG before JPEG); cube maps are six PNG faces that must
// agree in size and format, since every face is uploaded with the first face's.
#include "runtime/ContentLoaderSections.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/Texture2D.h"
#include "rend/TextureCube.h"

#include <algorithm>
#include <cstdio>

namespace content {
namespace {

// File k of a cube map fills +X, -X, +Y, -Y, +Z, -Z; the engine numbers faces +X, +Y, +Z, -X, -Y,
// -Z, so the files land out of their own order.
const int32_t cubeFaceOfFile[6] = {0, 3, 1, 4, 2, 5};

Ref<Texture> loadCubeMap(const std::string& path, PNGLoader& loader)
{
    DecodedImage faces[6];
    for (int i = 0; i < 6; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "_c%02d.png", i);
        if (!loader.decode(path + suffix, faces[i]))
            return nullptr;
        // A smaller face would be read past its end by an upload of the first face's size.
        if (faces[i].width != faces[0].width || faces[i].height != faces[0].height
            || faces[i].format != faces[0].format) {
            Log::instance()->printf("Cube map face %s%s is not the size and format of the first",
                                    path.c_str(), suffix);
            return nullptr;
        }
    }
    Ref<TextureCube> cube(new TextureCube);
    cube->create(faces[0].width, faces[0].height, faces[0].format);
    cube->bind();
    for (int i = 0; i < 6; ++i)
        cube->uploadData(faces[i].pixels.data(), cubeFaceOfFile[i]);
    cube->unbind();
    return cube.get();
}

// The anisotropic level: the wanted one, or a share of the driver's range when the element asks
// for one (never above what was wanted, never below 1, which means off). A driver without
// anisotropic filtering reports a range of 0: nothing is set.
void applyAnisotropy(Texture* texture, const ContentContext& context, const TextureSampler& sampler)
{
    if (context.wantedAnisotropy <= 1.0f || !(context.maxAnisotropy > 0.0f))
        return;
    float level = context.wantedAnisotropy;
    if (sampler.anisotropic)
        level = std::min(sampler.anisotropicShare * context.maxAnisotropy + 1.0f,
                         context.wantedAnisotropy);
    texture->setAnisotropy(std::max(level, 1.0f));
}

} // namespace

bool ContentMaker::texture(const TextureRecord& record)
{
    Log* log = Log::instance();
    const std::string path = context.dataDirectory + "textures/" + record.file;
    Ref<Texture> texture;
    if (record.cube) {
        texture = loadCubeMap(path, png);
    } else {
        // Set for every image, so one premultiplied image does not leak into the next.
        png.premultiply = record.premultiply;
        ImageLoader* loader = nullptr;
        if (png.supportsExtension(path))
            loader = &png;
        else if (jpeg.supportsExtension(path))
            loader = &jpeg;
        if (loader)
            texture = loader->load(path);
        else
            log->printf("ERROR! Unable to find suitable loader for %s\n", path.c_str());
    }
    if (!texture) {
        log->printf("Unable to load image/cubemap %s\n", record.name.c_str());
        return false;
    }

    TextureState state = texture->state;
    state.magFilter = FilterLinear;
    if (record.cube) {
        state.minFilter = FilterLinear;
        state.wrapS = state.wrapT = state.wrapR = WrapClampToEdge;
    } else {
        state.minFilter = FilterLinearMipmapLinear;
        state.wrapS = state.wrapT = WrapRepeat;
    }
    switch (record.sampler.outcome) {
    case SamplerOverride::NoFiltering:
        log->writeLine("Unable to find filtering attributes");
        return false;
    case SamplerOverride::NoWrap:
        log->writeLine("Unable to find wrap attributes");
        return false;
    case SamplerOverride::Applied:
        break;
    }
    record.sampler.applyTo(state);
    applyTextureState(texture.get(), state);
    applyAnisotropy(texture.get(), context, record.sampler);
    if (!record.cube)
        texture->generateMipMaps();
    textureRegistry().add(record.name, texture.get());
    return true;
}

} // namespace content
