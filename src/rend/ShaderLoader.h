// Reads shader sources from the shader directory and expands "#include <name>" directives.
// Expansion always terminates: an unterminated directive and an include cycle fail the load
// with a log line.
#pragma once

#include "rend/Loader.h"
#include "rend/Shader.h"

class ShaderLoader : public Loader {
public:
    ShaderLoader();
    Ref<Shader> load(const std::string& path, int32_t type);

    std::string shaderDirectory;
    bool dump = false;
    std::string dumpDirectory;
};
