// RenderNames: the words the demo description uses for render enumerations, and its size
// expressions ("screen", "screen/4", "512"). Lookups never log: an unknown word keeps the value
// the caller set up (or gives the "none" index), so a typo degrades to a default, not a failure.
#include "rend/RenderNames.h"

#include "rend/Device.h"
#include "rend/Framebuffer.h"
#include "rend/Sampler.h"
#include "rend/Texture.h"

#include <cstdio>

namespace {

struct NamedIndex {
    const char* name;
    int32_t index;
};

const NamedIndex filterNames[] = {
    {"nearest", FilterNearest},
    {"linear", FilterLinear},
    {"nearest mipmap nearest", FilterNearestMipmapNearest},
    {"linear mipmap nearest", FilterLinearMipmapNearest},
    {"nearest mipmap linear", FilterNearestMipmapLinear},
    {"linear mipmap linear", FilterLinearMipmapLinear},
};
// "clamp" is the old word for clamping; GL_CLAMP itself is gone from the core profile.
const NamedIndex wrapNames[] = {
    {"edge", WrapClampToEdge}, {"clamp", WrapClampToEdge}, {"repeat", WrapRepeat},
    {"border", WrapClampToBorder}, {"mirrored repeat", WrapMirroredRepeat},
};
const NamedIndex compareFunctionNames[] = {
    {"always", CompareAlways}, {"less", CompareLess}, {"lequal", CompareLessEqual},
    {"equal", CompareEqual}, {"nequal", CompareNotEqual}, {"gequal", CompareGreaterEqual},
    {"greater", CompareGreater}, {"never", CompareNever},
};
const NamedIndex compareModeNames[] = {{"ref", CompareModeRefToTexture}, {"none", CompareModeNone}};
const NamedIndex attachmentNames[] = {
    {"color0", 0}, {"color1", 1}, {"color2", 2}, {"color3", 3}, {"color4", 4}, {"color5", 5},
    {"color6", 6}, {"color7", 7}, {"depth", AttachmentDepth}, {"stencil", AttachmentStencil},
    {"depth_stencil", AttachmentDepthStencil},
};

// Sets index when name is in the table; leaves it otherwise.
template <size_t N>
bool findName(const NamedIndex (&table)[N], const std::string& name, int32_t& index)
{
    for (const NamedIndex& entry : table) {
        if (name == entry.name) {
            index = entry.index;
            return true;
        }
    }
    return false;
}

int32_t parseOneSize(const std::string& text, int32_t screen)
{
    if (text.find("screen") != std::string::npos) {
        const size_t slash = text.find('/');
        int divisor = 1;
        // An unreadable divisor divides by 1; so does 0 or a negative one, which would
        // otherwise crash or give a negative size.
        if (slash == std::string::npos
            || std::sscanf(text.c_str() + slash + 1, "%d", &divisor) != 1 || divisor <= 0)
            divisor = 1;
        return screen / divisor;
    }
    int value = screen;
    // Text that holds no number leaves the screen size (the scan assigns nothing).
    std::sscanf(text.c_str(), "%d", &value);
    return value;
}

} // namespace

void lookupFilter(const std::string& minName, const std::string& magName, int32_t& minFilter,
                  int32_t& magFilter)
{
    findName(filterNames, minName, minFilter);
    findName(filterNames, magName, magFilter);
}

void lookupWrap(const std::string& s, const std::string& t, const std::string& r, int32_t& wrapS,
                int32_t& wrapT, int32_t& wrapR)
{
    findName(wrapNames, s, wrapS);
    findName(wrapNames, t, wrapT);
    findName(wrapNames, r, wrapR);
}

void lookupCompareFunction(const std::string& name, int32_t& function)
{
    findName(compareFunctionNames, name, function);
}

void lookupCompareMode(const std::string& name, int32_t& mode)
{
    findName(compareModeNames, name, mode);
}

int32_t lookupFormat(const std::string& name)
{
    for (int32_t format = 0; format < FormatCount; ++format) {
        const char* formatName = pixelFormat(format).name;
        if (formatName && name == formatName)
            return format;
    }
    return NoFormat;
}

int32_t lookupAttachment(const std::string& name)
{
    int32_t attachment = AttachmentNone;
    findName(attachmentNames, name, attachment);
    return attachment;
}

void parseSize(const std::string& widthText, const std::string& heightText, int32_t& width,
               int32_t& height)
{
    width = parseOneSize(widthText, width);
    height = parseOneSize(heightText, height);
}
