// The built demo description trimmed to what a GL test draws: every render target, and only
// the programs, textures and meshes the test's predicates keep, loaded straight from the built
// data directory (song included) at a test screen size. Smaller descriptions load faster and
// keep a test clear of content it does not look at.
#pragma once

#include "runtime/ContentLoader.h"

#include <tinyxml2.h>

#include <functional>
#include <string>

using KeepName = std::function<bool(const std::string& name)>;

inline bool loadTrimmedContent(const std::string& builtData, int width, int height,
                               const KeepName& keepProgram, const KeepName& keepTexture,
                               const KeepName& keepMesh)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile((builtData + "/demo.xml").c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    tinyxml2::XMLElement* demo = document.FirstChildElement("demo");
    if (!demo)
        return false;
    const std::pair<const char*, const KeepName*> sections[] = {
        {"shaders", &keepProgram}, {"textures", &keepTexture}, {"models", &keepMesh}};
    for (const auto& [section, keep] : sections) {
        tinyxml2::XMLElement* element = demo->FirstChildElement(section);
        for (tinyxml2::XMLElement* child = element ? element->FirstChildElement() : nullptr; child;) {
            tinyxml2::XMLElement* next = child->NextSiblingElement();
            const char* name = child->Attribute("name");
            if (!(*keep)(name ? name : ""))
                element->DeleteChild(child);
            child = next;
        }
    }
    if (document.SaveFile("trimmed.xml") != tinyxml2::XML_SUCCESS)
        return false;
    ContentContext context;
    context.screenWidth = width;
    context.screenHeight = height;
    context.dataDirectory = builtData + "/";
    SongSettings song;
    return loadContentFromXML("trimmed.xml", context, song);
}
