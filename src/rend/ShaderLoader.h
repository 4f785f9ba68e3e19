// Reads shader sources from the shader directory and expands "#include <name>" directives.
// Expansion always terminates: an unterminated directive and an include cycle fail the load
// with a log line.
#pragma once

#include "rend/Loader.h"
#include "rend/Shader.h"

#include <functional>
#include <string>

// Reads a whole file into text; false when it cannot be read or is empty (neither is a shader).
using ShaderFileReader = std::function<bool(const std::string& path, std::string& text)>;

// Expands text's directives in place, each named file read through readFile as directory + name;
// shaderPath names the shader in the log line and heads the include chain. False, with one log
// line, when the load would fail (text is then partly expanded).
bool expandShaderIncludes(std::string& text, const std::string& shaderPath,
                          const std::string& directory, const ShaderFileReader& readFile);

class ShaderLoader : public Loader {
public:
    ShaderLoader();
    Ref<Shader> load(const std::string& path, int32_t type);

    std::string shaderDirectory;
    bool dump = false;
    std::string dumpDirectory;
};
