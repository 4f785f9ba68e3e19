// Fuzz target: the demo description's reader over arbitrary XML text, without a GL context (what
// only the loader's maker checks -- the driver's size limits, the files, the attachments'
// buffers -- is not reached). Records must be what the maker can build from, handed in load
// order; a read that answers true has handed every element of the sections; a failure logs why,
// a success logs nothing; progress follows the records and a complete file ends on exactly 1. A
// second read whose sink refuses one record must stop there, having handed the same records.
#include "LogTap.h"
#include "runtime/ContentDescription.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace content;
using tinyxml2::XMLElement;

namespace {

// Records in the order the loader must meet them; a record may never come before one of a
// lower rank.
enum Rank { SongRank, TextureTargetRank, CubeTargetRank, BufferTargetRank, FramebufferRank,
            ProgramRank, TextureRank, MeshRank };

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool validFilter(int32_t filter)
{
    return filter >= FilterNearest && filter <= FilterLinearMipmapLinear;
}
bool validWrap(int32_t wrap)
{
    return wrap >= WrapClampToEdge && wrap <= WrapMirroredRepeat;
}
bool keptOr(int32_t value, bool (*valid)(int32_t))
{
    return value == TextureSampler::keep || valid(value);
}

void checkSampler(const TextureSampler& sampler)
{
    check(keptOr(sampler.minFilter, validFilter) && keptOr(sampler.magFilter, validFilter));
    check(keptOr(sampler.wrapS, validWrap) && keptOr(sampler.wrapT, validWrap)
          && keptOr(sampler.wrapR, validWrap));
    // A failed override names no field.
    if (sampler.outcome == SamplerOverride::NoFiltering)
        check(sampler.minFilter == TextureSampler::keep && sampler.magFilter == TextureSampler::keep
              && !sampler.anisotropic);
    if (sampler.outcome != SamplerOverride::Applied)
        check(sampler.wrapS == TextureSampler::keep && sampler.wrapT == TextureSampler::keep
              && sampler.wrapR == TextureSampler::keep);
}

std::string bits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return std::to_string(word);
}

std::string describe(const TextureSampler& s)
{
    return std::to_string(int(s.outcome)) + " " + std::to_string(s.minFilter) + " "
           + std::to_string(s.magFilter) + " " + std::to_string(s.wrapS) + " "
           + std::to_string(s.wrapT) + " " + std::to_string(s.wrapR) + " "
           + std::to_string(s.anisotropic) + " " + bits(s.anisotropicShare);
}

// Keeps every record, checked and written out as text so two reads can be compared whole.
class Recorder : public DescriptionSink {
public:
    explicit Recorder(size_t refuseAt = SIZE_MAX) : refuseAt(refuseAt) {}

    void enterSection(const char* name) override { sections.push_back(name); }
    bool song(const SongRecord& r) override
    {
        check(r.bpm != 0);
        return take(SongRank, r.file + " " + std::to_string(r.bpm) + " " + bits(r.start) + " "
                                  + bits(r.stop) + " " + std::to_string(r.looping));
    }
    bool target(const TargetRecord& r) override
    {
        check(r.width >= 1 && r.height >= 1);
        check(r.format >= 0 && r.format < FormatCount && r.format != NoFormat);
        checkSampler(r.sampler);
        if (r.kind == TargetKind::RenderBuffer)
            check(describe(r.sampler) == describe(TextureSampler()));
        const Rank rank = r.kind == TargetKind::Texture   ? TextureTargetRank
                          : r.kind == TargetKind::CubeMap ? CubeTargetRank
                                                          : BufferTargetRank;
        return take(rank, r.name + " " + std::to_string(r.width) + "x" + std::to_string(r.height)
                              + " " + std::to_string(r.format) + " " + describe(r.sampler));
    }
    bool framebuffer(const FramebufferRecord& r) override
    {
        std::string text = r.name;
        for (const FramebufferAttachment& a : r.attachments) {
            check(a.slot == AttachmentNone || (a.slot >= 0 && a.slot < AttachmentSlots));
            text += " " + a.type + ":" + std::to_string(a.slot) + ":" + a.buffer;
        }
        return take(FramebufferRank, text);
    }
    bool program(const ProgramRecord& r) override
    {
        check(r.feedbackMode == 0 || r.feedbackMode == 1);
        if (r.build != ProgramBuild::TransformFeedback)
            check(r.varyings.empty() && r.feedbackMode == 0);
        std::string text = r.name + " " + std::to_string(int(r.build)) + " "
                           + std::to_string(r.feedbackMode);
        for (const std::string& varying : r.varyings)
            text += " v:" + varying;
        for (const auto& [name, s] : r.samplers) {
            check(validFilter(s.minFilter) && validFilter(s.magFilter));
            check(validWrap(s.wrapS) && validWrap(s.wrapT) && validWrap(s.wrapR));
            check(s.compareMode == CompareModeRefToTexture || s.compareMode == CompareModeNone);
            check(s.compareFunction >= CompareAlways && s.compareFunction <= CompareNever);
            text += " s:" + name + ":" + bits(s.minLod) + ":" + bits(s.maxLod) + ":"
                    + bits(s.lodBias) + ":" + bits(s.borderColor[3]);
        }
        return take(ProgramRank, text);
    }
    bool texture(const TextureRecord& r) override
    {
        checkSampler(r.sampler);
        check(!(r.cube && r.premultiply));
        return take(TextureRank, r.name + " " + r.file + " " + std::to_string(r.cube) + " "
                                     + std::to_string(r.premultiply) + " "
                                     + describe(r.sampler));
    }
    bool mesh(const MeshRecord& r) override { return take(MeshRank, r.name + " " + r.file); }

    std::vector<Rank> ranks;
    std::vector<std::string> records;
    std::vector<std::string> sections;

private:
    bool take(Rank rank, std::string text)
    {
        check(ranks.empty() || ranks.back() <= rank);
        // A record comes inside its own section.
        static const char* const sectionOf[] = {"", "framebuffers", "framebuffers", "framebuffers",
                                                "framebuffers", "shaders", "textures", "models"};
        check(rank == SongRank ? sections.empty()
                               : !sections.empty() && sections.back() == sectionOf[rank]);
        ranks.push_back(rank);
        records.push_back(std::move(text));
        return records.size() - 1 != refuseAt;
    }

    size_t refuseAt;
};

size_t children(const XMLElement* section, const char* name = nullptr)
{
    size_t count = 0;
    for (const XMLElement* e = section->FirstChildElement(name); e; e = e->NextSiblingElement(name))
        ++count;
    return count;
}

// After a read that answered true: every element the sections hold was handed on, kind by kind.
void checkComplete(const tinyxml2::XMLDocument& document, const Recorder& recorder)
{
    const XMLElement* demo = document.FirstChildElement("demo");
    auto handed = [&](Rank rank) {
        size_t count = 0;
        for (Rank r : recorder.ranks)
            count += r == rank;
        return count;
    };
    const XMLElement* targets = demo->FirstChildElement("framebuffers");
    check(handed(SongRank) == 1);
    check(handed(TextureTargetRank) == children(targets, "texture"));
    check(handed(CubeTargetRank) == children(targets, "cubemap"));
    check(handed(BufferTargetRank) == children(targets, "renderbuffer"));
    check(handed(FramebufferRank) == children(targets, "fbo"));
    check(handed(ProgramRank) == children(demo->FirstChildElement("shaders"), "program"));
    const XMLElement* textures = demo->FirstChildElement("textures");
    const XMLElement* first = textures->FirstChildElement("image");
    if (!first)
        first = textures->FirstChildElement("cubemap");
    size_t fromFirst = 0;
    for (const XMLElement* e = first; e; e = e->NextSiblingElement())
        ++fromFirst;
    check(handed(TextureRank) == fromFirst);
    check(handed(MeshRank) == children(demo->FirstChildElement("models"), "mesh"));
    check(recorder.sections
          == (std::vector<std::string>{"framebuffers", "shaders", "textures", "models"}));
}

LogTap& logTap()
{
    static LogTap tap;
    return tap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS)
        return 0;
    std::vector<float> progress;
    ContentContext context;
    context.screenWidth = 1280;
    context.screenHeight = 720;
    context.progress = [&](float value) { progress.push_back(value); };

    LogTap& log = logTap();
    log.begin();
    Recorder recorder;
    const bool read = readDescription(document, context, recorder);
    check(read == log.logged().empty()); // a line for a failure, none for a success
    if (read)
        checkComplete(document, recorder);

    // One progress value per record after the song, rising through 0..1.
    check(progress.size() + (recorder.ranks.empty() ? 0 : 1) == recorder.ranks.size());
    for (size_t i = 0; i < progress.size(); ++i)
        check(progress[i] >= 0.0f && progress[i] <= 1.0f
              && (i == 0 || progress[i - 1] <= progress[i]));
    if (read) {
        const XMLElement* models = document.FirstChildElement("demo")->FirstChildElement("models");
        const size_t meshes = children(models, "mesh");
        if (meshes > 0 && meshes == children(models))
            check(progress.back() == 1.0f);
    }

    // A sink that refuses stops the walk at once, the reader adding no line of its own, after the
    // same records.
    if (!recorder.records.empty()) {
        const size_t refuseAt = (size * 7919u) % recorder.records.size();
        progress.clear();
        log.begin();
        Recorder refusing(refuseAt);
        check(!readDescription(document, context, refusing));
        check(log.logged().empty());
        check(refusing.records.size() == refuseAt + 1);
        check(std::equal(refusing.records.begin(), refusing.records.end(),
                         recorder.records.begin()));
    }
    return 0;
}
