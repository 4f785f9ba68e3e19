// ContentLoaderPrograms: the shaders section. Each `program` picks one program builder from its
// stage switches (a stage is on only for the exact text "yes"), and its `sampler` children become
// GL sampler objects only on drivers where they are wanted; elsewhere they are read and dropped.
#include "runtime/ContentLoaderSections.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/ProgramBuilder.h"
#include "rend/RenderNames.h"
#include "rend/Sampler.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace content {
namespace {

bool stageOn(const XMLElement* program, const char* stage)
{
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
    if (const XMLElement* wrap = sampler->FirstChildElement("wrap"))
        lookupWrap(attributeOrEmpty(wrap, "wrapS"), attributeOrEmpty(wrap, "wrapT"),
                   attributeOrEmpty(wrap, "wrapR"), state.wrapS, state.wrapT, state.wrapR);
    if (const XMLElement* depth = sampler->FirstChildElement("depth")) {
        lookupCompareMode(attributeOrEmpty(depth, "mode"), state.compareMode);
        lookupCompareFunction(attributeOrEmpty(depth, "func"), state.compareFunction);
    }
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

struct Feedback {
    bool present = false;
    int32_t mode = 0; // 0 interleaved (also for an absent or unknown type), 1 separate
    std::vector<std::string> varyings;
};

bool loadProgram(const XMLElement* element, ShaderLoader& loader, const ContentContext& context)
{
    Log* log = Log::instance();
    const char* name = attribute(element, "name");
    if (!name) {
        log->writeLine("Program without name");
        return false;
    }

    Feedback feedback;
    if (const XMLElement* feedbackElement = element->FirstChildElement("feedback")) {
        feedback.present = true;
        const char* type = attribute(feedbackElement, "type");
        feedback.mode = type && std::strcmp(type, "separate") == 0 ? 1 : 0;
        for (const XMLElement* varying = feedbackElement->FirstChildElement("varying"); varying;
             varying = varying->NextSiblingElement("varying")) {
            const char* varyingName = attribute(varying, "name");
            if (!varyingName) {
                log->printf("Feedback varying without name: %s", name);
                return false;
            }
            feedback.varyings.push_back(varyingName);
        }
    }

    // Ordered by name: on drivers that take them, samplers are made in name order.
    std::map<std::string, SamplerState> samplers;
    for (const XMLElement* sampler = element->FirstChildElement("sampler"); sampler;
         sampler = sampler->NextSiblingElement("sampler")) {
        const char* samplerName = attribute(sampler, "name");
        if (!samplerName) {
            log->printf("Program sampler without name: %s", name);
            return false;
        }
        if (!samplers.emplace(samplerName, readSamplerState(sampler)).second) {
            log->printf("Program sampler %s redefined: %s", samplerName, name);
            return false;
        }
    }

    const char* const stages[] = {"vert", "geom", "frag", "tess", "comp"};
    bool anyStage = false;
    for (const char* stage : stages)
        anyStage = anyStage || attribute(element, stage);
    const bool vert = anyStage ? stageOn(element, "vert") : true;
    const bool frag = anyStage ? stageOn(element, "frag") : true;

    bool built = false;
    if (feedback.present) {
        std::vector<const char*> varyings;
        for (const std::string& varying : feedback.varyings)
            varyings.push_back(varying.c_str());
        built = ProgramBuilder::buildTransformFeedback(name, loader,
                                                       static_cast<int32_t>(varyings.size()),
                                                       varyings.data(), feedback.mode);
    } else if (stageOn(element, "comp")) {
        built = ProgramBuilder::buildCompute(name, loader);
    } else if (stageOn(element, "tess")) {
        built = ProgramBuilder::buildTessellation(name, loader);
    } else if (!vert || !frag) {
        log->printf("Program without valid shader setup: %s", name);
        return false;
    } else if (stageOn(element, "geom")) {
        built = ProgramBuilder::buildStandard(name, loader);
    } else {
        built = ProgramBuilder::buildTwoStage(name, loader);
    }
    if (!built) {
        log->printf("Unable to load program %s", name);
        return false;
    }

    if (!context.nvidiaSamplers)
        return true;
    // The registry's program: under a name filed earlier that is the earlier one, which the
    // rest of the demo will be using.
    Program* program = programRegistry().find(name);
    for (const auto& sampler : samplers)
        if (!Sampler::create(program, sampler.first, sampler.second))
            log->printf("Unable to map sampler %s to program (probably harmless): %s",
                        sampler.first.c_str(), name);
    return true;
}

} // namespace

bool loadShaders(const XMLElement* section, const ContentContext& context, Progress& progress)
{
    ShaderLoader loader;
    loader.shaderDirectory = context.dataDirectory + "shaders/";
    for (const XMLElement* program = section->FirstChildElement("program"); program;
         program = program->NextSiblingElement("program")) {
        if (!loadProgram(program, loader, context))
            return false;
        progress.advance();
    }
    return true;
}

} // namespace content
