// ContentLoaderTargets: the framebuffers section's records made. Render targets beyond what the
// driver can hold are refused before anything is created; a texture the driver would not give
// storage is caught after. Framebuffers come after every target (the reader's passes), so each
// attachment's buffer is looked up among what is filed.
#include "runtime/ContentLoaderSections.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/Framebuffer.h"
#include "rend/RenderBuffer.h"
#include "rend/Texture2D.h"
#include "rend/TextureCube.h"

namespace content {

// A render-target `texture` (2D) or `cubemap`: storage without image data, sampled nearest and
// clamped to the edge unless its `sampler` child says otherwise. A `renderbuffer`: storage.
bool ContentMaker::target(const TargetRecord& record)
{
    Log* log = Log::instance();
    const bool buffer = record.kind == TargetKind::RenderBuffer;
    const int32_t maxSize = record.kind == TargetKind::CubeMap ? limits.cubeMapSize
                            : buffer                          ? limits.renderBufferSize
                                                              : limits.textureSize;
    // Beyond the driver's limit GL would only log an error and leave a texture without storage;
    // refusing here names the element instead.
    if (record.width > maxSize || record.height > maxSize) {
        log->printf("Invalid attributes in %s %s", buffer ? "renderbuffer" : "texture",
                    record.name.c_str());
        return false;
    }
    if (buffer) {
        Ref<RenderBuffer> renderBuffer(new RenderBuffer);
        if (!renderBuffer->create(record.width, record.height, record.format)
            || !renderBuffer->hasStorage()) {
            log->printf("Unable to create renderbuffer %s", record.name.c_str());
            return false;
        }
        textureRegistry().add(record.name, renderBuffer.get());
        return true;
    }

    Ref<Texture> texture;
    bool created = false;
    if (record.kind == TargetKind::CubeMap) {
        Ref<TextureCube> cubeTexture(new TextureCube);
        created = cubeTexture->create(record.width, record.height, record.format)
                  && cubeTexture->hasStorage();
        texture = cubeTexture.get();
    } else {
        Ref<Texture2D> flat(new Texture2D);
        created = flat->create(record.width, record.height, record.format) && flat->hasStorage();
        texture = flat.get();
    }
    if (!created) {
        log->printf("Unable to create texture %s", record.name.c_str());
        return false;
    }
    // From the created texture's own state: it holds the format's swizzle and, for depth
    // formats, the comparison that a fresh state would switch off again.
    TextureState state = texture->state;
    state.magFilter = state.minFilter = FilterNearest;
    state.wrapS = state.wrapT = state.wrapR = WrapClampToEdge;
    switch (record.sampler.outcome) {
    case SamplerOverride::NoFiltering:
        log->printf("Unable to find filtering attributes for texture %s", record.name.c_str());
        return false;
    case SamplerOverride::NoWrap:
        log->printf("Unable to find wrap attributes for texture %s", record.name.c_str());
        return false;
    case SamplerOverride::Applied:
        break;
    }
    record.sampler.applyTo(state);
    applyTextureState(texture.get(), state);
    textureRegistry().add(record.name, texture.get());
    return true;
}

// Attachments are bound in document order; one naming a slot twice replaces the earlier one.
bool ContentMaker::framebuffer(const FramebufferRecord& record)
{
    Log* log = Log::instance();
    const char* name = record.name.c_str();
    Ref<Framebuffer> framebuffer(new Framebuffer);
    for (const FramebufferAttachment& attachment : record.attachments) {
        if (attachment.slot == AttachmentNone) {
            log->printf("FBO %s unknown attachment type %s", name, attachment.type.c_str());
            return false;
        }
        Texture* texture = textureRegistry().find(attachment.buffer);
        if (!texture) {
            log->printf("Unable to find attachment %s FBO %s", attachment.buffer.c_str(), name);
            return false;
        }
        framebuffer->attach(attachment.slot, texture);
    }
    if (!framebuffer->create()) {
        log->printf("Unable to create FBO %s", name);
        return false;
    }
    framebufferRegistry().add(record.name, framebuffer.get());
    return true;
}

} // namespace content
