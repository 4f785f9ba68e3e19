// ShaderLoader: reads a stage file as raw bytes and expands its "#include <name>" directives in
// place, each name read from the shader directory. Expansion always terminates: a directive
// whose ">" is not on its own line, a file that includes itself (directly or through others) and
// more than maxIncludes expansions in one shader each fail the load with one log line.
#include "rend/ShaderLoader.h"

#include "core/Log.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const std::string includeDirective = "#include <";
// Far above what any shader of the demo includes; it bounds the work of a file that includes
// the same file several times at every level, which no cycle check catches.
const int maxIncludes = 256;

// False for a file that cannot be read and for an empty one: neither is a shader.
bool readWholeFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !text.empty();
}

struct Expansion {
    const std::string& shaderPath;
    const std::string& directory;
    const ShaderFileReader& readFile;
    std::vector<std::string> chain; // the files being expanded, outermost first
    int includes = 0;
};

// Replaces each directive of text, in order, with the fully expanded text of its file. This is
// the same as searching again from the start after every replacement, without rescanning what
// comes before (it holds no directive), and the chain makes cycles visible.
bool expand(std::string& text, Expansion& state)
{
    Log* log = Log::instance();
    size_t position = 0;
    while ((position = text.find(includeDirective, position)) != std::string::npos) {
        const size_t nameStart = position + includeDirective.size();
        // A ">" further down would swallow the lines in between as a file name.
        const size_t close = text.find_first_of(">\n", nameStart);
        if (close == std::string::npos || text[close] != '>') {
            log->printf("%s : Unterminated shader include directive ", state.shaderPath.c_str());
            return false;
        }
        const std::string includePath =
            state.directory + text.substr(nameStart, close - nameStart);
        if (++state.includes > maxIncludes) {
            log->printf("%s : More than %d shader includes ", state.shaderPath.c_str(),
                        maxIncludes);
            return false;
        }
        if (std::find(state.chain.begin(), state.chain.end(), includePath) != state.chain.end()) {
            log->printf("%s : Shader include '%s' includes itself ", state.shaderPath.c_str(),
                        includePath.c_str());
            return false;
        }
        std::string included;
        if (!state.readFile(includePath, included)) {
            log->printf("%s : Unable to open shader include '%s' ", state.shaderPath.c_str(),
                        includePath.c_str());
            return false;
        }
        state.chain.push_back(includePath);
        const bool expanded = expand(included, state);
        state.chain.pop_back();
        if (!expanded)
            return false;
        text.replace(position, close + 1 - position, included);
        // The search goes on just before the inserted text, not after it: either of its edges can
        // complete a directive with the text around it ("#inc" before a file starting "lude <a>",
        // a file ending in "#include" and a space before "<a>").
        position -= std::min(position, includeDirective.size() - 1);
    }
    return true;
}

} // namespace

bool expandShaderIncludes(std::string& text, const std::string& shaderPath,
                          const std::string& directory, const ShaderFileReader& readFile)
{
    Expansion state{shaderPath, directory, readFile, {shaderPath}, 0};
    return expand(text, state);
}

ShaderLoader::ShaderLoader()
{
    extensions = "vert:frag:geom:";
}

Ref<Shader> ShaderLoader::load(const std::string& path, int32_t type)
{
    std::string text;
    if (!readWholeFile(path, text)) {
        Log::instance()->printf("Unable to open shader '%s' ", path.c_str());
        return nullptr;
    }
    const std::string unexpanded = text;
    if (!expandShaderIncludes(text, path, shaderDirectory, readWholeFile))
        return nullptr;

    if (dump) {
        std::string directory = dumpDirectory;
        if (!directory.empty() && directory.back() != '/')
            directory += '/';
        std::ofstream(directory + path.substr(path.rfind('/') + 1), std::ios::binary) << text;
    }

    Ref<Shader> shader(new Shader);
    shader->name = path;
    shader->source = text;
    shader->unexpandedSource = unexpanded;
    shader->type = type;
    return shader;
}
