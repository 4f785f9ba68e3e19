// The names the demo description uses for formats, filters, wraps, compare modes and functions
// and attachments, and the size expressions of render targets ("screen", "screen/4", "512").
// Lookups compare exactly and case-sensitively; unknown names fall back as each says.
#pragma once

#include <cstdint>
#include <string>

// Unknown names leave their output as it was.
void lookupFilter(const std::string& minName, const std::string& magName, int32_t& minFilter,
                  int32_t& magFilter);
void lookupWrap(const std::string& s, const std::string& t, const std::string& r, int32_t& wrapS,
                int32_t& wrapT, int32_t& wrapR);
void lookupCompareFunction(const std::string& name, int32_t& function);
void lookupCompareMode(const std::string& name, int32_t& mode);
// Unknown formats give NoFormat; unknown attachments give AttachmentNone (attaches nothing).
int32_t lookupFormat(const std::string& name);
int32_t lookupAttachment(const std::string& name);

// width and height come in holding the screen size. A text with "screen" keeps it, divided by N
// after a "/"; any other text is a decimal number that replaces it.
void parseSize(const std::string& widthText, const std::string& heightText, int32_t& width,
               int32_t& height);
