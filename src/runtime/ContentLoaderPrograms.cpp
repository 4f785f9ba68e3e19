// ContentLoaderPrograms: the shaders section's records made. Each program goes to the builder its
// stage switches picked, and its sampler descriptions become GL sampler objects only on drivers
// where they are wanted; elsewhere they are dropped.
#include "runtime/ContentLoaderSections.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/ProgramBuilder.h"
#include "rend/Sampler.h"

#include <vector>

namespace content {

bool ContentMaker::program(const ProgramRecord& record)
{
    Log* log = Log::instance();
    const std::string& name = record.name;
    bool built = false;
    switch (record.build) {
    case ProgramBuild::TransformFeedback: {
        std::vector<const char*> varyings;
        for (const std::string& varying : record.varyings)
            varyings.push_back(varying.c_str());
        built = ProgramBuilder::buildTransformFeedback(name, shaders,
                                                       static_cast<int32_t>(varyings.size()),
                                                       varyings.data(), record.feedbackMode);
        break;
    }
    case ProgramBuild::Compute:
        built = ProgramBuilder::buildCompute(name, shaders);
        break;
    case ProgramBuild::Tessellation:
        built = ProgramBuilder::buildTessellation(name, shaders);
        break;
    case ProgramBuild::Standard:
        built = ProgramBuilder::buildStandard(name, shaders);
        break;
    case ProgramBuild::TwoStage:
        built = ProgramBuilder::buildTwoStage(name, shaders);
        break;
    }
    if (!built) {
        log->printf("Unable to load program %s", name.c_str());
        return false;
    }

    if (!context.nvidiaSamplers)
        return true;
    // The registry's program: under a name filed earlier that is the earlier one, which the
    // rest of the demo will be using.
    Program* program = programRegistry().find(name);
    for (const auto& sampler : record.samplers)
        if (!Sampler::create(program, sampler.first, sampler.second))
            log->printf("Unable to map sampler %s to program (probably harmless): %s",
                        sampler.first.c_str(), name.c_str());
    return true;
}

} // namespace content
