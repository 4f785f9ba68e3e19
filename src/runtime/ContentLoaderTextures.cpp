// ContentLoaderTextures: the textures section. The pass starts at the first `image` (or, with
// none, the first `cubemap`) and then takes every following sibling whatever its name, so an
// element before that start is never loaded. Images go to the first loader whose extension list
// takes the file (PNG before JPEG); cube maps are six PNG faces that must agree in size and
// format, since every face is uploaded with the first face's.
#include "runtime/ContentLoaderSections.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "rend/Texture2D.h"
#include "rend/TextureCube.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace content {
namespace {

struct ImageLoaders {
    PNGLoader png;
    JPEGLoader jpeg;
};

// File k of a cube map fills +X, -X, +Y, -Y, +Z, -Z; the engine numbers faces +X, +Y, +Z, -X, -Y,
// -Z, so the files land out of their own order.
const int32_t cubeFaceOfFile[6] = {0, 3, 1, 4, 2, 5};

Ref<Texture> loadImage(const XMLElement* element, const std::string& path, ImageLoaders& loaders)
{
    const char* premult = attribute(element, "premult");
    // Set for every image, so one premultiplied image does not leak into the next.
    loaders.png.premultiply = premult && std::strcmp(premult, "yes") == 0;
    ImageLoader* loader = nullptr;
    if (loaders.png.supportsExtension(path))
        loader = &loaders.png;
    else if (loaders.jpeg.supportsExtension(path))
        loader = &loaders.jpeg;
    if (!loader) {
        Log::instance()->printf("ERROR! Unable to find suitable loader for %s\n", path.c_str());
        return nullptr; // reported by the caller as an image that did not load
    }
    return loader->load(path);
}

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

// The anisotropic level: the wanted one, or a fraction of the driver's range when the element
// asks for one (never above what was wanted, never below 1, which means off). A driver without
// anisotropic filtering reports a range of 0: nothing is set.
void applyAnisotropy(Texture* texture, const ContentContext& context, const char* anisotropic)
{
    if (context.wantedAnisotropy <= 1.0f || !(context.maxAnisotropy > 0.0f))
        return;
    float level = context.wantedAnisotropy;
    if (anisotropic)
        level = std::min(static_cast<float>(std::atof(anisotropic)) * context.maxAnisotropy + 1.0f,
                         context.wantedAnisotropy);
    texture->setAnisotropy(std::max(level, 1.0f));
}

bool loadTexture(const XMLElement* element, const ContentContext& context, ImageLoaders& loaders)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    const char* file = attribute(element, "file");
    if (!name || !file) {
        log->writeLine("malformed image/cubemap element");
        return false;
    }
    const std::string path = context.dataDirectory + "textures/" + file;
    const bool image = std::strcmp(element->Name(), "image") == 0;
    const bool cube = std::strcmp(element->Name(), "cubemap") == 0;
    Ref<Texture> texture;
    if (image)
        texture = loadImage(element, path, loaders);
    else if (cube)
        texture = loadCubeMap(path, loaders.png);
    if (!texture) {
        log->printf("Unable to load image/cubemap %s\n", name);
        return false;
    }

    TextureState state = texture->state;
    state.magFilter = FilterLinear;
    if (cube) {
        state.minFilter = FilterLinear;
        state.wrapS = state.wrapT = state.wrapR = WrapClampToEdge;
    } else {
        state.minFilter = FilterLinearMipmapLinear;
        state.wrapS = state.wrapT = WrapRepeat;
    }
    const char* anisotropic = nullptr;
    switch (readTextureSampler(element, state, &anisotropic)) {
    case SamplerOverride::NoFiltering:
        log->writeLine("Unable to find filtering attributes");
        return false;
    case SamplerOverride::NoWrap:
        log->writeLine("Unable to find wrap attributes");
        return false;
    case SamplerOverride::Applied:
        break;
    }
    applyTextureState(texture.get(), state);
    applyAnisotropy(texture.get(), context, anisotropic);
    if (!cube)
        texture->generateMipMaps();
    textureRegistry().add(name, texture.get());
    return true;
}

} // namespace

bool loadTextures(const XMLElement* section, const ContentContext& context, Progress& progress)
{
    // Image rows are tightly packed.
    Texture::setUnpackAlignment(1);
    const XMLElement* first = section->FirstChildElement("image");
    if (!first)
        first = section->FirstChildElement("cubemap");
    ImageLoaders loaders;
    for (const XMLElement* element = first; element; element = element->NextSiblingElement()) {
        if (!loadTexture(element, context, loaders))
            return false;
        progress.advance();
    }
    return true;
}

} // namespace content
