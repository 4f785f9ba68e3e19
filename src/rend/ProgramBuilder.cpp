// Program builders (stub until the full implementation lands).
#include "rend/ProgramBuilder.h"

namespace ProgramBuilder {
bool buildStandard(const std::string&, ShaderLoader&) { return false; }
bool buildTwoStage(const std::string&, ShaderLoader&) { return false; }
bool buildTransformFeedback(const std::string&, ShaderLoader&, int32_t, const char* const*,
                            int32_t)
{
    return false;
}
bool buildCompute(const std::string&, ShaderLoader&) { return false; }
bool buildTessellation(const std::string&, ShaderLoader&) { return false; }
} // namespace ProgramBuilder
