// The content loader's inside: one function per section of the demo description, and the
// bookkeeping they share (attribute access, progress, the texture sampler overrides). Each
// section logs its own failure line and answers false; the entry point closes the log section.
#pragma once

#include "runtime/ContentLoader.h"
#include "rend/Texture.h"

#include <tinyxml2.h>

#include <string>

namespace content {

using tinyxml2::XMLElement;

// Each of the four big sections owns a share of 0..1, split evenly over its child elements.
class Progress {
public:
    explicit Progress(const ContentContext& context) : context(context) {}
    void beginSection(float start, float share, const XMLElement* section);
    // One object created and filed: the next value goes to the loading screen.
    void advance();

private:
    const ContentContext& context;
    double start = 0.0;
    double step = 0.0;
    int done = 0;
};

// The attribute's text, or null when it is absent (never an empty stand-in: presence matters).
inline const char* attribute(const XMLElement* element, const char* name)
{
    return element ? element->Attribute(name) : nullptr;
}
// For lookups, where an absent attribute must match no name.
inline std::string attributeOrEmpty(const XMLElement* element, const char* name)
{
    const char* text = attribute(element, name);
    return text ? text : "";
}
// For the "%s" of a message about an element that may lack the attribute.
inline const char* printable(const char* text)
{
    return text ? text : "";
}

enum class SamplerOverride { Applied, NoFiltering, NoWrap };
// The optional `sampler` child of a texture: `filtering` (mag, min) and `wrap` (s, t, r) override
// state; an element that names none of its attributes is an error. anisotropic receives the
// filtering element's `anisotropic` text, or null.
SamplerOverride readTextureSampler(const XMLElement* texture, TextureState& state,
                                   const char** anisotropic = nullptr);
// Applies the state to a created texture (binds and unbinds it).
void applyTextureState(Texture* texture, const TextureState& state);

bool loadFramebuffers(const XMLElement* section, const ContentContext& context,
                      Progress& progress);
bool loadShaders(const XMLElement* section, const ContentContext& context, Progress& progress);
bool loadTextures(const XMLElement* section, const ContentContext& context, Progress& progress);
bool loadModels(const XMLElement* section, const ContentContext& context, Progress& progress);

} // namespace content
