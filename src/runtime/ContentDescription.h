// The demo description read into records, without creating anything: the song, the render
// targets and framebuffers, the programs, the image textures and the meshes, each element checked
// and handed to a sink as soon as it is read, in load order. The content loader's sink creates
// the GL objects, so a failure still leaves what came before it filed; a sink that only keeps the
// records checks a description without a context.
#pragma once

#include "runtime/ContentLoader.h"
#include "rend/Framebuffer.h"
#include "rend/Sampler.h"
#include "rend/Texture.h"

#include <tinyxml2.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace content {

struct SongRecord {
    std::string file;
    int32_t bpm = 0;      // never 0
    float start = 0.0f;   // beats
    float stop = -1.0f;   // beats
    bool looping = false;
};

enum class SamplerOverride { Applied, NoFiltering, NoWrap };

// The optional `sampler` child of a texture: `filtering` (mag, min) and `wrap` (s, t, r) override
// state; a field it leaves out or names with an unknown word stays keep. An element that names
// none of its attributes makes the outcome an error, which the loader reports once the texture
// exists (its creation failing is named first).
struct TextureSampler {
    static constexpr int32_t keep = -1;
    SamplerOverride outcome = SamplerOverride::Applied;
    int32_t minFilter = keep, magFilter = keep;
    int32_t wrapS = keep, wrapT = keep, wrapR = keep;
    // The filtering element's `anisotropic`: a share of the driver's range.
    bool anisotropic = false;
    float anisotropicShare = 0.0f;

    void applyTo(TextureState& state) const;
};

enum class TargetKind { Texture, CubeMap, RenderBuffer };

// A render target, sized against the screen; at least 1 x 1 and of a known format (the driver's
// size limit is the loader's to check).
struct TargetRecord {
    TargetKind kind = TargetKind::Texture;
    std::string name;
    int32_t width = 0, height = 0;
    int32_t format = NoFormat;
    TextureSampler sampler; // textures and cube maps
};

// Attachments in document order, each with its slot (AttachmentNone for an unknown type, which
// the loader reports in turn with the buffers it looks up).
struct FramebufferAttachment {
    std::string type;
    int32_t slot = AttachmentNone;
    std::string buffer;
};
struct FramebufferRecord {
    std::string name;
    std::vector<FramebufferAttachment> attachments;
};

// Which program builder the stage switches pick (feedback first, then compute, tessellation,
// geometry).
enum class ProgramBuild { TwoStage, Standard, Tessellation, Compute, TransformFeedback };
struct ProgramRecord {
    std::string name;
    ProgramBuild build = ProgramBuild::TwoStage;
    int32_t feedbackMode = 0; // 0 interleaved (also for an absent or unknown type), 1 separate
    std::vector<std::string> varyings;
    // Ordered by name: on drivers that take them, samplers are made in name order.
    std::map<std::string, SamplerState> samplers;
};

struct TextureRecord {
    std::string name;
    std::string file;        // under textures/; a cube map's faces add "_c0k.png"
    bool cube = false;
    bool premultiply = false; // images only
    TextureSampler sampler;
};

struct MeshRecord {
    std::string name;
    std::string file; // under models/
};

// Takes each record as it is read. An answer of false (after logging why) stops the walk.
class DescriptionSink {
public:
    virtual ~DescriptionSink() = default;
    // Before a section's first record ("framebuffers", "shaders", "textures", "models").
    virtual void enterSection(const char*) {}
    virtual bool song(const SongRecord& record) = 0;
    virtual bool target(const TargetRecord& record) = 0;
    virtual bool framebuffer(const FramebufferRecord& record) = 0;
    virtual bool program(const ProgramRecord& record) = 0;
    virtual bool texture(const TextureRecord& record) = 0;
    virtual bool mesh(const MeshRecord& record) = 0;
};

// Walks the description in load order: the song, then the sections in their fixed order. The
// framebuffers section goes in four passes (texture, cubemap, renderbuffer, fbo) so attachments
// exist before any framebuffer names them; the textures section starts at its first `image` (or
// with none its first `cubemap`) and takes every following sibling whatever its name. Progress
// (context.progress) advances after every record the sink takes; each section owns a share of
// 0..1 split evenly over its child elements. False at the first element that does not read, with
// one log line, or when the sink refuses.
bool readDescription(const tinyxml2::XMLDocument& document, const ContentContext& context,
                     DescriptionSink& sink);

} // namespace content
