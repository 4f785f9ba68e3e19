// ContentLoaderTargets: the framebuffers section, in four passes (all `texture`, then `cubemap`,
// then `renderbuffer`, then `fbo`) so every attachment exists before any framebuffer names it,
// wherever it stands in the file. Sizes below 1 or beyond what the driver can hold are refused
// before anything is created; a texture the driver would not give storage is caught after.
#include "runtime/ContentLoaderSections.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/DeviceLimits.h"
#include "rend/Framebuffer.h"
#include "rend/RenderBuffer.h"
#include "rend/RenderNames.h"
#include "rend/Texture2D.h"
#include "rend/TextureCube.h"


namespace content {
namespace {

// The attributes every render target needs, checked and turned into a size and a format; kind
// ("texture" or "renderbuffer") names the element in the failure line.
bool readTarget(const XMLElement* element, const char* kind, const ContentContext& context,
                int32_t maxSize, int32_t& width, int32_t& height, int32_t& format)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    const char* widthText = attribute(element, "width");
    const char* heightText = attribute(element, "height");
    const char* formatText = attribute(element, "format");
    if (!name || !widthText || !heightText || !formatText) {
        log->printf("Missing attributes in %s %s", kind, printable(name));
        return false;
    }
    width = context.screenWidth;
    height = context.screenHeight;
    parseSize(widthText, heightText, width, height);
    format = lookupFormat(formatText);
    // Beyond the driver's limit GL would only log an error and leave a texture without storage;
    // refusing here names the element instead.
    if (format == NoFormat || width < 1 || height < 1 || width > maxSize || height > maxSize) {
        log->printf("Invalid attributes in %s %s", kind, name);
        return false;
    }
    return true;
}

// A render-target `texture` (2D) or `cubemap`: storage without image data, sampled nearest and
// clamped to the edge unless its `sampler` child says otherwise.
bool loadTargetTexture(const XMLElement* element, const ContentContext& context, bool cube,
                       int32_t maxSize)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    int32_t width = 0, height = 0, format = NoFormat;
    if (!readTarget(element, "texture", context, maxSize, width, height, format))
        return false;
    Ref<Texture> texture;
    bool created = false;
    if (cube) {
        Ref<TextureCube> cubeTexture(new TextureCube);
        created = cubeTexture->create(width, height, format)
                  && cubeTexture->hasStorage();
        texture = cubeTexture.get();
    } else {
        Ref<Texture2D> flat(new Texture2D);
        created = flat->create(width, height, format) && flat->hasStorage();
        texture = flat.get();
    }
    if (!created) {
        log->printf("Unable to create texture %s", name);
        return false;
    }
    // From the created texture's own state: it holds the format's swizzle and, for depth
    // formats, the comparison that a fresh state would switch off again.
    TextureState state = texture->state;
    state.magFilter = state.minFilter = FilterNearest;
    state.wrapS = state.wrapT = state.wrapR = WrapClampToEdge;
    switch (readTextureSampler(element, state)) {
    case SamplerOverride::NoFiltering:
        log->printf("Unable to find filtering attributes for texture %s", name);
        return false;
    case SamplerOverride::NoWrap:
        log->printf("Unable to find wrap attributes for texture %s", name);
        return false;
    case SamplerOverride::Applied:
        break;
    }
    applyTextureState(texture.get(), state);
    textureRegistry().add(name, texture.get());
    return true;
}

bool loadRenderBuffer(const XMLElement* element, const ContentContext& context, int32_t maxSize)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    int32_t width = 0, height = 0, format = NoFormat;
    if (!readTarget(element, "renderbuffer", context, maxSize, width, height, format))
        return false;
    Ref<RenderBuffer> buffer(new RenderBuffer);
    if (!buffer->create(width, height, format) || !buffer->hasStorage()) {
        log->printf("Unable to create renderbuffer %s", name);
        return false;
    }
    textureRegistry().add(name, buffer.get());
    return true;
}

// Attachments are bound in document order; one naming a slot twice replaces the earlier one.
bool loadFramebuffer(const XMLElement* element)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    if (!name) {
        log->writeLine("FBO without name");
        return false;
    }
    Ref<Framebuffer> framebuffer(new Framebuffer);
    for (const XMLElement* attachment = element->FirstChildElement("attachment"); attachment;
         attachment = attachment->NextSiblingElement("attachment")) {
        const std::string type = attributeOrEmpty(attachment, "type");
        const int32_t slot = lookupAttachment(type);
        if (slot == AttachmentNone) {
            log->printf("FBO %s unknown attachment type %s", name, type.c_str());
            return false;
        }
        const std::string buffer = attributeOrEmpty(attachment, "buffer");
        Texture* texture = textureRegistry().find(buffer);
        if (!texture) {
            log->printf("Unable to find attachment %s FBO %s", buffer.c_str(), name);
            return false;
        }
        framebuffer->attach(slot, texture);
    }
    if (!framebuffer->create()) {
        log->printf("Unable to create FBO %s", name);
        return false;
    }
    framebufferRegistry().add(name, framebuffer.get());
    return true;
}

} // namespace

bool loadFramebuffers(const XMLElement* section, const ContentContext& context,
                      Progress& progress)
{
    const DeviceLimits limits = DeviceLimits::query();
    for (const XMLElement* element = section->FirstChildElement("texture"); element;
         element = element->NextSiblingElement("texture")) {
        if (!loadTargetTexture(element, context, false, limits.textureSize))
            return false;
        progress.advance();
    }
    for (const XMLElement* element = section->FirstChildElement("cubemap"); element;
         element = element->NextSiblingElement("cubemap")) {
        if (!loadTargetTexture(element, context, true, limits.cubeMapSize))
            return false;
        progress.advance();
    }
    for (const XMLElement* element = section->FirstChildElement("renderbuffer"); element;
         element = element->NextSiblingElement("renderbuffer")) {
        if (!loadRenderBuffer(element, context, limits.renderBufferSize))
            return false;
        progress.advance();
    }
    for (const XMLElement* element = section->FirstChildElement("fbo"); element;
         element = element->NextSiblingElement("fbo")) {
        if (!loadFramebuffer(element))
            return false;
        progress.advance();
    }
    return true;
}

} // namespace content
