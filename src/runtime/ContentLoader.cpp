// ContentLoader: the entry point that parses the demo description and lets its reader hand each
// record to the maker, the song and the meshes, and what the sections share. Every failure writes
// one line and closes the "content" log section; what was filed before it stays filed.
#include "runtime/ContentLoader.h"

#include "runtime/ContentLoaderSections.h"
#include "core/Log.h"
#include "rend/Registries.h"

using tinyxml2::XMLDocument;

namespace content {

void applyTextureState(Texture* texture, const TextureState& state)
{
    texture->bind();
    texture->setTextureState(state);
    texture->unbind();
}

void ContentMaker::enterSection(const char* name)
{
    const std::string section = name;
    if (section == "framebuffers")
        limits = DeviceLimits::query();
    else if (section == "textures")
        Texture::setUnpackAlignment(1); // image rows are tightly packed
}

bool ContentMaker::song(const SongRecord& record)
{
    Ref<Song> song = Song::create(context.dataDirectory + record.file, context.soundDevice);
    if (!song) {
        Log::instance()->writeLine("Unable to load song");
        return false;
    }
    song->bpm = record.bpm;
    song->beatsPerMillisecond = static_cast<float>(record.bpm * (1.0 / 60.0) * 0.001);
    settings.song = song;
    settings.start = record.start;
    settings.stop = record.stop;
    settings.looping = record.looping;
    return true;
}

bool ContentMaker::mesh(const MeshRecord& record)
{
    Ref<Mesh> loaded = meshes.load(context.dataDirectory + "models/" + record.file);
    if (!loaded) {
        Log::instance()->printf("Unable to load mesh %s", record.file.c_str());
        return false;
    }
    meshRegistry().add(record.name, loaded.get());
    return true;
}

} // namespace content

namespace {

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
    content::ContentMaker maker(context, song);
    return content::readDescription(document, context, maker);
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
