// The shader fixtures of the render tests (tests/rend/fixtures/shaders) and a GL world that
// builds programs from them. The world empties the registries before its context goes, so no
// program outlives the context that owns its GL object.
#pragma once

#include "rend/Registries.h"
#include "rend/ProgramBuilder.h"
#include "support/GLTestContext.h"

#include <regex>
#include <string>
#include <vector>

inline std::string shaderFixtures()
{
    return KORVEX_TEST_FIXTURES "/shaders/";
}

struct ProgramWorld {
    ProgramWorld() { loader.shaderDirectory = shaderFixtures(); }
    ~ProgramWorld() { clearRegistries(); }

    // The vertex + fragment program of that name, built and taken from the registry, or null.
    Program* twoStage(const std::string& name)
    {
        return ProgramBuilder::buildTwoStage(name, loader) ? programRegistry().find(name)
                                                           : nullptr;
    }

    // Log lines from index from on, without their indentation, line numbers after " +" shown as
    // "N" and the fixture directory as "@", so expectations read like the log.
    std::vector<std::string> logSince(size_t from = 0) const
    {
        static const std::regex lineNumber(" \\+[0-9]+");
        std::vector<std::string> lines = gl.logLines();
        std::vector<std::string> result;
        for (size_t i = from; i < lines.size(); ++i) {
            std::string line = lines[i].substr(std::min(lines[i].find_first_not_of('\t'),
                                                        lines[i].size()));
            for (size_t at; (at = line.find(shaderFixtures())) != std::string::npos;)
                line.replace(at, shaderFixtures().size(), "@");
            result.push_back(std::regex_replace(line, lineNumber, " +N"));
        }
        return result;
    }

    GLTestContext gl;
    ShaderLoader loader;
};
