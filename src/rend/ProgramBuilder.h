// The five ways a program is built from the stage files named after it (shader directory +
// program name + stage suffix). A program that links is filed in the program registry under its
// name unless that name is taken (the earlier program stays; the build still succeeds).
#pragma once

#include "rend/Program.h"
#include "rend/ShaderLoader.h"

namespace ProgramBuilder {

// vertex, fragment, geometry
bool buildStandard(const std::string& name, ShaderLoader& loader);
// vertex, fragment
bool buildTwoStage(const std::string& name, ShaderLoader& loader);
// vertex, geometry, with the caller's varyings and mode
bool buildTransformFeedback(const std::string& name, ShaderLoader& loader, int32_t count,
                            const char* const* varyings, int32_t mode);
// compute
bool buildCompute(const std::string& name, ShaderLoader& loader);
// vertex, fragment, tessellation control, tessellation evaluation
bool buildTessellation(const std::string& name, ShaderLoader& loader);

} // namespace ProgramBuilder
