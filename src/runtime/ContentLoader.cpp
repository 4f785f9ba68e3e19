// ContentLoader: the entry point that reads the demo description in its fixed section order
// (song, framebuffers, shaders, textures, models), the song element, the meshes, and the helpers
// the sections share. Every failure writes one line and closes the "content" log section; what
// was filed before it stays filed.
#include "runtime/ContentLoader.h"

#include "runtime/ContentLoaderSections.h"
#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/RAWMeshLoader.h"
#include "rend/RenderNames.h"

#include <cstdio>
#include <strings.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace content {

void Progress::beginSection(float sectionStart, float share, const XMLElement* section)
{
    int count = 0;
    for (const XMLElement* child = section->FirstChildElement(); child;
         child = child->NextSiblingElement())
        ++count;
    start = sectionStart;
    step = count > 0 ? static_cast<double>(share) / count : 0.0;
    done = 0;
}

void Progress::advance()
{
    ++done;
    // From the section start each time rather than summing steps, so a complete file ends on
    // exactly 1.0 instead of a rounding error short of it.
    if (context.progress)
        context.progress(static_cast<float>(start + step * done));
}

SamplerOverride readTextureSampler(const XMLElement* texture, TextureState& state,
                                   const char** anisotropic)
{
    const XMLElement* sampler = texture->FirstChildElement("sampler");
    if (!sampler)
        return SamplerOverride::Applied;
    if (const XMLElement* filtering = sampler->FirstChildElement("filtering")) {
        if (!attribute(filtering, "mag") && !attribute(filtering, "min"))
            return SamplerOverride::NoFiltering;
        lookupFilter(attributeOrEmpty(filtering, "min"), attributeOrEmpty(filtering, "mag"),
                     state.minFilter, state.magFilter);
        if (anisotropic)
            *anisotropic = attribute(filtering, "anisotropic");
    }
    if (const XMLElement* wrap = sampler->FirstChildElement("wrap")) {
        if (!attribute(wrap, "s") && !attribute(wrap, "t") && !attribute(wrap, "r"))
            return SamplerOverride::NoWrap;
        lookupWrap(attributeOrEmpty(wrap, "s"), attributeOrEmpty(wrap, "t"),
                   attributeOrEmpty(wrap, "r"), state.wrapS, state.wrapT, state.wrapR);
    }
    return SamplerOverride::Applied;
}

void applyTextureState(Texture* texture, const TextureState& state)
{
    texture->bind();
    texture->setTextureState(state);
    texture->unbind();
}

bool loadModels(const XMLElement* section, const ContentContext& context, Progress& progress)
{
    Log* log = Log::instance();
    RAWMeshLoader loader;
    for (const XMLElement* mesh = section->FirstChildElement("mesh"); mesh;
         mesh = mesh->NextSiblingElement("mesh")) {
        const char* name = attribute(mesh, "name");
        const char* file = attribute(mesh, "file");
        if (!name || !file) {
            log->writeLine("Unable to find mesh attributes");
            return false;
        }
        Ref<Mesh> loaded = loader.load(context.dataDirectory + "models/" + file);
        if (!loaded) {
            log->printf("Unable to load mesh %s", file);
            return false;
        }
        meshRegistry().add(name, loaded.get());
        progress.advance();
    }
    return true;
}

} // namespace content

namespace {

using namespace content;

// The song element. start, stop and looping are read as a chain: stop only after a readable
// start, looping only after a readable stop, so a song without start plays from the beginning
// whatever stop says.
bool loadSong(const XMLElement* element, const ContentContext& context, SongSettings& settings)
{
    Log* log = Log::instance();
    const char* file = attribute(element, "file");
    if (!file) {
        log->writeLine("Song without file attribute");
        return false;
    }
    const char* bpmText = attribute(element, "bpm");
    int bpm = 0;
    // Zero beats per minute would make every beat infinitely long.
    if (!bpmText || std::sscanf(bpmText, "%d", &bpm) != 1 || bpm == 0) {
        log->writeLine("Song without bpm attribute");
        return false;
    }
    Ref<Song> song = Song::create(context.dataDirectory + file, context.soundDevice);
    if (!song) {
        log->writeLine("Unable to load song");
        return false;
    }
    song->bpm = bpm;
    song->beatsPerMillisecond = static_cast<float>(bpm * (1.0 / 60.0) * 0.001);
    settings.song = song;

    settings.start = 0.0f;
    settings.stop = -1.0f;
    settings.looping = false;
    const char* startText = attribute(element, "start");
    if (startText && std::sscanf(startText, "%f", &settings.start) == 1) {
        const char* stopText = attribute(element, "stop");
        if (stopText && std::sscanf(stopText, "%f", &settings.stop) == 1)
            settings.looping = parseBoolean(attribute(element, "looping"), false);
        else
            settings.stop = 0.0f;
    } else {
        settings.start = 0.0f; // unreadable counts as the beginning
    }
    return true;
}

struct Section {
    const char* name;
    float start;
    float share;
    bool (*load)(const XMLElement*, const ContentContext&, Progress&);
};

const Section sections[] = {
    {"framebuffers", 0.0f, 0.1f, loadFramebuffers},
    {"shaders", 0.1f, 0.1f, loadShaders},
    {"textures", 0.2f, 0.6f, loadTextures},
    {"models", 0.8f, 0.2f, loadModels},
};

bool loadDocument(const std::string& path, const ContentContext& context, SongSettings& song)
{
    Log* log = Log::instance();
    XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        log->printf("Unable to load %s", path.c_str());
        const char* error = document.ErrorStr();
        if (error && *error)
            log->printf("XML: %s", error);
        return false;
    }
    const XMLElement* demo = document.FirstChildElement("demo");
    if (!demo) {
        log->writeLine("Unable to find demo element");
        return false;
    }
    const XMLElement* songElement = demo->FirstChildElement("song");
    if (!songElement) {
        log->writeLine("Unable to find song element");
        return false;
    }
    if (!loadSong(songElement, context, song))
        return false;
    Progress progress(context);
    for (const Section& section : sections) {
        const XMLElement* element = demo->FirstChildElement(section.name);
        if (!element) {
            log->printf("Unable to find %s element", section.name);
            return false;
        }
        progress.beginSection(section.start, section.share, element);
        if (!section.load(element, context, progress))
            return false;
    }
    return true;
}

} // namespace

bool loadContentFromXML(const std::string& path, const ContentContext& context, SongSettings& song)
{
    Log* log = Log::instance();
    log->beginSection("content");
    const bool loaded = loadDocument(path, context, song);
    log->endSection("content");
    return loaded;
}

bool parseBoolean(const char* text, bool fallback)
{
    if (!text)
        return fallback;
    for (const char* word : {"true", "yes", "1"})
        if (strcasecmp(text, word) == 0)
            return true;
    for (const char* word : {"false", "no", "0"})
        if (strcasecmp(text, word) == 0)
            return false;
    return fallback;
}
