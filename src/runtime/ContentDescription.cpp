// ContentDescription: the demo description's elements read and checked into records, section by
// section in load order, and handed to the sink one by one. Nothing here touches GL, files or
// registries: what needs them (the driver's size limits, the attachments' buffers, the files
// themselves) is the sink's to check.
#include "runtime/ContentDescription.h"

#include "core/Log.h"
#include "rend/RenderNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using tinyxml2::XMLElement;

namespace content {
namespace {

// The attribute's text, or null when it is absent (never an empty stand-in: presence matters).
const char* attribute(const XMLElement* element, const char* name)
{
    // Null-tolerant on the element too, so callers can pass an optional child straight through;
    // tinyxml2 answers null for an absent attribute, which this keeps distinct from one written as
    // an empty string.
    return element ? element->Attribute(name) : nullptr;
}
// For lookups, where an absent attribute must match no name.
std::string attributeOrEmpty(const XMLElement* element, const char* name)
{
    // Passing an empty name makes the lookup helpers treat the attribute as unnamed, leaving their
    // outputs at whatever the caller preset.
    const char* text = attribute(element, name);
    return text ? text : "";
}
// For the "%s" of a message about an element that may lack the attribute.
const char* printable(const char* text)
{
    return text ? text : "";
}

// Each of the four big sections owns a share of 0..1, split evenly over its child elements.
class Progress {
public:
    explicit Progress(const ContentContext& context) : context(context) {}

    // Counts every child element whatever its name, so the step is the section's share divided by
    // that count; for example a textures section (share 0.6, start 0.2) with three children
    // reports 0.4, 0.6 and 0.8. An empty section gets a zero step and reports nothing.
    void beginSection(float sectionStart, float share, const XMLElement* section)
    {
        int count = 0;
        for (const XMLElement* child = section->FirstChildElement(); child;
             child = child->NextSiblingElement())
            ++count;
        start = sectionStart;
        // Computed in double so the repeated multiplications in advance stay close to the exact
        // share before the final narrowing to float.
        step = count > 0 ? static_cast<double>(share) / count : 0.0;
        done = 0;
    }
    // One record taken: the next value goes to the loading screen.
    void advance()
    {
        ++done;
        // From the section start each time rather than summing steps, so a complete file ends
        // on exactly 1.0 instead of a rounding error short of it.
        if (context.progress)
            context.progress(static_cast<float>(start + step * done));
    }

private:
    const ContentContext& context;
    double start = 0.0;
    double step = 0.0;
    int done = 0;
};

// Starts from a record whose fields are all keep, so a texture with no sampler child changes
// nothing when the record is applied.
TextureSampler readTextureSampler(const XMLElement* texture)
{
    TextureSampler read;
    const XMLElement* sampler = texture->FirstChildElement("sampler");
    if (!sampler)
        return read;
    if (const XMLElement* filtering = sampler->FirstChildElement("filtering")) {
        // An empty filtering element ends the read at once: the outcome becomes NoFiltering and
        // any wrap element that follows is not looked at.
        if (!attribute(filtering, "mag") && !attribute(filtering, "min")) {
            read.outcome = SamplerOverride::NoFiltering;
            return read;
        }
        lookupFilter(attributeOrEmpty(filtering, "min"), attributeOrEmpty(filtering, "mag"),
                     read.minFilter, read.magFilter);
        // Only reached when mag or min is present; atof turns unreadable text into 0, so such a
        // share still switches anisotropy on.
        if (const char* share = attribute(filtering, "anisotropic")) {
            read.anisotropic = true;
            read.anisotropicShare = static_cast<float>(std::atof(share));
        }
    }
    if (const XMLElement* wrap = sampler->FirstChildElement("wrap")) {
        // Likewise an empty wrap element marks NoWrap, keeping whatever filtering was already read
        // into the record.
        if (!attribute(wrap, "s") && !attribute(wrap, "t") && !attribute(wrap, "r")) {
            read.outcome = SamplerOverride::NoWrap;
            return read;
        }
        lookupWrap(attributeOrEmpty(wrap, "s"), attributeOrEmpty(wrap, "t"),
                   attributeOrEmpty(wrap, "r"), read.wrapS, read.wrapT, read.wrapR);
    }
    return read;
}

// The song element. start, stop and looping are read as a chain: stop only after a readable
// start, looping only after a readable stop, so a song without start plays from the beginning
// whatever stop says.
bool readSong(const XMLElement* element, SongRecord& song)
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
    song.file = file;
    song.bpm = bpm;
    const char* startText = attribute(element, "start");
    // When start is unreadable, stop is never consulted and keeps the record's default of -1, and
    // looping stays false.
    if (startText && std::sscanf(startText, "%f", &song.start) == 1) {
        const char* stopText = attribute(element, "stop");
        // A readable start with an unreadable or absent stop sets stop to 0 rather than leaving
        // the -1 default.
        if (stopText && std::sscanf(stopText, "%f", &song.stop) == 1)
            song.looping = parseBoolean(attribute(element, "looping"), false);
        else
            song.stop = 0.0f;
    } else {
        song.start = 0.0f; // unreadable counts as the beginning
    }
    return true;
}

// The attributes every render target needs, checked and turned into a size and a format; kind
// ("texture" or "renderbuffer") names the element in the failure line.
bool readTarget(const XMLElement* element, const char* kind, const ContentContext& context,
                TargetRecord& target)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    const char* widthText = attribute(element, "width");
    const char* heightText = attribute(element, "height");
    const char* formatText = attribute(element, "format");
    // All four attributes are required before anything is parsed; name may be the missing one,
    // hence printable in the message.
    if (!name || !widthText || !heightText || !formatText) {
        log->printf("Missing attributes in %s %s", kind, printable(name));
        return false;
    }
    target.name = name;
    // The screen size is the starting value that parseSize receives for each dimension; whatever
    // it leaves is then held to at least 1 x 1 below.
    target.width = context.screenWidth;
    target.height = context.screenHeight;
    parseSize(widthText, heightText, target.width, target.height);
    target.format = lookupFormat(formatText);
    if (target.format == NoFormat || target.width < 1 || target.height < 1) {
        log->printf("Invalid attributes in %s %s", kind, name);
        return false;
    }
    // Relies on the caller having set kind before the call, since the record comes in
    // default-constructed as Texture.
    if (target.kind != TargetKind::RenderBuffer)
        target.sampler = readTextureSampler(element);
    return true;
}

bool readFramebuffer(const XMLElement* element, FramebufferRecord& framebuffer)
{
    const char* name = attribute(element, "name");
    if (!name) {
        Log::instance()->writeLine("FBO without name");
        return false;
    }
    framebuffer.name = name;
    for (const XMLElement* attachment = element->FirstChildElement("attachment"); attachment;
         attachment = attachment->NextSiblingElement("attachment")) {
        FramebufferAttachment read;
        // The type text is kept alongside its slot so a later report can name an unknown type;
        // nothing here rejects an attachment.
        read.type = attributeOrEmpty(attachment, "type");
        read.slot = lookupAttachment(read.type);
        read.buffer = attributeOrEmpty(attachment, "buffer");
        framebuffer.attachments.push_back(std::move(read));
    }
    return true;
}

bool stageOn(const XMLElement* program, const char* stage)
{
    // Comparison is exact and case-sensitive: "Yes" or "true" leave the stage off.
    const char* text = attribute(program, stage);
    return text && std::strcmp(text, "yes") == 0;
}

// Every attribute present overrides its field; the rest keep the sampler defaults.
SamplerState readSamplerState(const XMLElement* sampler)
{
    SamplerState state;
    if (const XMLElement* filtering = sampler->FirstChildElement("filtering"))
        lookupFilter(attributeOrEmpty(filtering, "min"), attributeOrEmpty(filtering, "mag"),
                     state.minFilter, state.magFilter);
    // These wrap attributes are read as wrapS, wrapT and wrapR, unlike the s, t and r of a
    // texture's sampler element.
    if (const XMLElement* wrap = sampler->FirstChildElement("wrap"))
        lookupWrap(attributeOrEmpty(wrap, "wrapS"), attributeOrEmpty(wrap, "wrapT"),
                   attributeOrEmpty(wrap, "wrapR"), state.wrapS, state.wrapT, state.wrapR);
    if (const XMLElement* depth = sampler->FirstChildElement("depth")) {
        lookupCompareMode(attributeOrEmpty(depth, "mode"), state.compareMode);
        lookupCompareFunction(attributeOrEmpty(depth, "func"), state.compareFunction);
    }
    // Present attributes go through atof, so unparsable text becomes 0; absent ones leave the
    // default untouched.
    auto readFloat = [](const XMLElement* element, const char* name, float& value) {
        if (const char* text = attribute(element, name))
            value = static_cast<float>(std::atof(text));
    };
    if (const XMLElement* lod = sampler->FirstChildElement("lod")) {
        readFloat(lod, "min", state.minLod);
        readFloat(lod, "max", state.maxLod);
        readFloat(lod, "bias", state.lodBias);
    }
    if (const XMLElement* border = sampler->FirstChildElement("border")) {
        const char* channels[] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i)
            readFloat(border, channels[i], state.borderColor[i]);
    }
    return state;
}

// Each `program` picks one program builder from its stage switches (a stage is on only for the
// exact text "yes").
bool readProgram(const XMLElement* element, ProgramRecord& program)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    if (!name) {
        log->writeLine("Program without name");
        return false;
    }
    program.name = name;

    const XMLElement* feedback = element->FirstChildElement("feedback");
    if (feedback) {
        const char* type = attribute(feedback, "type");
        // Any type other than exactly "separate", including none, gives mode 0.
        program.feedbackMode = type && std::strcmp(type, "separate") == 0 ? 1 : 0;
        for (const XMLElement* varying = feedback->FirstChildElement("varying"); varying;
             varying = varying->NextSiblingElement("varying")) {
            const char* varyingName = attribute(varying, "name");
            if (!varyingName) {
                log->printf("Feedback varying without name: %s", name);
                return false;
            }
            program.varyings.push_back(varyingName);
        }
    }

    for (const XMLElement* sampler = element->FirstChildElement("sampler"); sampler;
         sampler = sampler->NextSiblingElement("sampler")) {
        const char* samplerName = attribute(sampler, "name");
        if (!samplerName) {
            log->printf("Program sampler without name: %s", name);
            return false;
        }
        // emplace leaves the first entry in place on a duplicate name; its false second is what
        // turns a repeated sampler into a failure.
        if (!program.samplers.emplace(samplerName, readSamplerState(sampler)).second) {
            log->printf("Program sampler %s redefined: %s", samplerName, name);
            return false;
        }
    }

    const char* const stages[] = {"vert", "geom", "frag", "tess", "comp"};
    bool anyStage = false;
    // Presence, not value, decides: a program that only says geom="no" counts as naming stages, so
    // vert and frag fall to false and it fails below.
    for (const char* stage : stages)
        anyStage = anyStage || attribute(element, stage);
    // With no stage attribute at all, vertex and fragment are assumed on, giving a TwoStage build.
    const bool vert = anyStage ? stageOn(element, "vert") : true;
    const bool frag = anyStage ? stageOn(element, "frag") : true;
    // Feedback, compute and tessellation are picked before the vert and frag check, so a program
    // with comp="yes" alone is accepted as Compute.
    if (feedback) {
        program.build = ProgramBuild::TransformFeedback;
    } else if (stageOn(element, "comp")) {
        program.build = ProgramBuild::Compute;
    } else if (stageOn(element, "tess")) {
        program.build = ProgramBuild::Tessellation;
    } else if (!vert || !frag) {
        log->printf("Program without valid shader setup: %s", name);
        return false;
    } else if (stageOn(element, "geom")) {
        program.build = ProgramBuild::Standard;
    } else {
        program.build = ProgramBuild::TwoStage;
    }
    return true;
}

bool readTexture(const XMLElement* element, TextureRecord& texture)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    const char* file = attribute(element, "file");
    if (!name || !file) {
        log->writeLine("malformed image/cubemap element");
        return false;
    }
    // The textures walk follows siblings of any name, so this is where a stray element after the
    // first image or cube map makes the walk fail.
    const bool image = std::strcmp(element->Name(), "image") == 0;
    texture.cube = std::strcmp(element->Name(), "cubemap") == 0;
    if (!image && !texture.cube) {
        log->printf("Unable to load image/cubemap %s\n", name);
        return false;
    }
    texture.name = name;
    texture.file = file;
    const char* premult = attribute(element, "premult");
    // A cube map ignores premult; for an image only the exact text "yes" turns it on.
    texture.premultiply = image && premult && std::strcmp(premult, "yes") == 0;
    texture.sampler = readTextureSampler(element);
    return true;
}

bool readMesh(const XMLElement* element, MeshRecord& mesh)
{
    const char* name = attribute(element, "name");
    const char* file = attribute(element, "file");
    if (!name || !file) {
        Log::instance()->writeLine("Unable to find mesh attributes");
        return false;
    }
    mesh.name = name;
    mesh.file = file;
    return true;
}

// From first on, each sibling of that name (of any name when null): read, handed to the sink,
// progress advanced.
template <typename Record, typename Read>
bool walk(const XMLElement* first, const char* name, Read read,
          bool (DescriptionSink::*take)(const Record&), DescriptionSink& sink, Progress& progress)
{
    // NextSiblingElement with a null name yields every following sibling; a fresh record per
    // element means nothing carries over from the previous one.
    for (const XMLElement* element = first; element; element = element->NextSiblingElement(name)) {
        Record record;
        // The reader logs and stops before the sink sees a bad record; a sink refusal also stops
        // the walk, and in either case progress is not advanced for that element.
        if (!read(element, record) || !(sink.*take)(record))
            return false;
        progress.advance();
    }
    return true;
}

bool walkFramebuffers(const XMLElement* section, const ContentContext& context,
                      DescriptionSink& sink, Progress& progress)
{
    const struct {
        const char* element;
        TargetKind kind;
        const char* failureName;
    } passes[] = {
        {"texture", TargetKind::Texture, "texture"},
        {"cubemap", TargetKind::CubeMap, "texture"},
        {"renderbuffer", TargetKind::RenderBuffer, "renderbuffer"},
    };
    for (const auto& pass : passes) {
        // Sets kind before readTarget runs, because readTarget decides from it whether to read a
        // sampler; failureName makes cube maps report as "texture".
        auto read = [&](const XMLElement* element, TargetRecord& target) {
            target.kind = pass.kind;
            return readTarget(element, pass.failureName, context, target);
        };
        // The three target passes and the fbo pass share one progress, so the section's share is
        // spread across all of them in pass order.
        if (!walk(section->FirstChildElement(pass.element), pass.element, read,
                  &DescriptionSink::target, sink, progress))
            return false;
    }
    return walk(section->FirstChildElement("fbo"), "fbo", readFramebuffer,
                &DescriptionSink::framebuffer, sink, progress);
}

bool walkShaders(const XMLElement* section, const ContentContext&, DescriptionSink& sink,
                 Progress& progress)
{
    return walk(section->FirstChildElement("program"), "program", readProgram,
                &DescriptionSink::program, sink, progress);
}

// From the first image (or cube map), every following sibling: an element before that start is
// never loaded, one of another kind after it fails.
bool walkTextures(const XMLElement* section, const ContentContext&, DescriptionSink& sink,
                  Progress& progress)
{
    const XMLElement* first = section->FirstChildElement("image");
    if (!first)
        first = section->FirstChildElement("cubemap");
    return walk(first, nullptr, readTexture, &DescriptionSink::texture, sink, progress);
}

bool walkModels(const XMLElement* section, const ContentContext&, DescriptionSink& sink,
                Progress& progress)
{
    return walk(section->FirstChildElement("mesh"), "mesh", readMesh, &DescriptionSink::mesh,
                sink, progress);
}

struct Section {
    const char* name;
    float start;
    float share;
    bool (*walk)(const XMLElement*, const ContentContext&, DescriptionSink&, Progress&);
};

// Starts and shares chain to cover 0..1 exactly: 0 to 0.1, 0.1 to 0.2, 0.2 to 0.8, 0.8 to 1.0.
const Section sections[] = {
    {"framebuffers", 0.0f, 0.1f, walkFramebuffers},
    {"shaders", 0.1f, 0.1f, walkShaders},
    {"textures", 0.2f, 0.6f, walkTextures},
    {"models", 0.8f, 0.2f, walkModels},
};

} // namespace

void TextureSampler::applyTo(TextureState& state) const
{
    // Only filters and wraps are copied; outcome and the anisotropic fields are left for the
    // caller to act on.
    const std::pair<int32_t, int32_t*> fields[] = {
        {minFilter, &state.minFilter}, {magFilter, &state.magFilter}, {wrapS, &state.wrapS},
        {wrapT, &state.wrapT},         {wrapR, &state.wrapR},
    };
    for (const auto& field : fields)
        if (field.first != keep)
            *field.second = field.first;
}

bool readDescription(const tinyxml2::XMLDocument& document, const ContentContext& context,
                     DescriptionSink& sink)
{
    Log* log = Log::instance();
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
    SongRecord song;
    // The song is read and handed over before any section and takes no part in progress.
    if (!readSong(songElement, song) || !sink.song(song))
        return false;
    Progress progress(context);
    for (const Section& section : sections) {
        const XMLElement* element = demo->FirstChildElement(section.name);
        // Each of the four sections is required even when empty; a missing one fails after the
        // sections before it were already handed to the sink.
        if (!element) {
            log->printf("Unable to find %s element", section.name);
            return false;
        }
        progress.beginSection(section.start, section.share, element);
        // The sink hears of the section after the progress for it is set up and before its first
        // record.
        sink.enterSection(section.name);
        if (!section.walk(element, context, sink, progress))
            return false;
    }
    return true;
}

} // namespace content

bool parseBoolean(const char* text, bool fallback)
{
    if (!text)
        return fallback;
    // strcasecmp makes the match case-insensitive, so "YES" and "True" are true; any other text,
    // such as "on", gets the fallback.
    for (const char* word : {"true", "yes", "1"})
        if (strcasecmp(text, word) == 0)
            return true;
    for (const char* word : {"false", "no", "0"})
        if (strcasecmp(text, word) == 0)
            return false;
    return fallback;
}
