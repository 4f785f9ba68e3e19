// Fuzz target: include expansion of a shader source over a set of include files held in memory.
// An input is NUL-separated: the shader's text, then files, each its name (under the shader
// directory) on the first line and its text after. Expansion must end within the include bound,
// log one line for a failure and none for a success, and on success leave no directive in a text
// no longer than the source and the files it read, equal to what replacing the first directive
// and searching again from the start, over and over, gives.
#include "LogTap.h"
#include "rend/ShaderLoader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

const std::string directory = "shaders/";
const std::string shaderPath = directory + "main.vert";
const std::string directive = "#include <";
const int maxIncludes = 256; // the loader's bound

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The plain reading of the rule, without the loader's bookkeeping: false where the loader must
// have failed too.
bool replaceFromTheStart(std::string& text, const std::map<std::string, std::string>& files)
{
    for (int includes = 0;; ++includes) {
        const size_t at = text.find(directive);
        if (at == std::string::npos)
            return true;
        const size_t close = text.find_first_of(">\n", at + directive.size());
        if (close == std::string::npos || text[close] != '>' || includes == maxIncludes)
            return false;
        const auto file = files.find(directory + text.substr(at + directive.size(),
                                                             close - at - directive.size()));
        if (file == files.end())
            return false;
        text.replace(at, close + 1 - at, file->second);
    }
}

LogTap& logTap()
{
    static LogTap tap;
    return tap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t end = input.find('\0');
    const std::string source = input.substr(0, end);
    std::map<std::string, std::string> files; // empty files are left out: no reader takes them
    size_t largest = 0;
    while (end != std::string::npos) {
        const size_t start = end + 1;
        end = input.find('\0', start);
        const std::string chunk = input.substr(start, end == std::string::npos ? end : end - start);
        const size_t newline = chunk.find('\n');
        if (newline == std::string::npos || newline + 1 == chunk.size())
            continue;
        const std::string text = chunk.substr(newline + 1);
        files.emplace(directory + chunk.substr(0, newline), text);
        largest = std::max(largest, text.size());
    }

    int reads = 0;
    const ShaderFileReader readFile = [&](const std::string& path, std::string& text) {
        ++reads;
        const auto file = files.find(path);
        if (file == files.end())
            return false;
        text = file->second;
        return true;
    };
    LogTap& log = logTap();
    log.begin();
    std::string expanded = source;
    const bool ok = expandShaderIncludes(expanded, shaderPath, directory, readFile);
    const std::string logged = log.logged();
    check(reads <= maxIncludes);
    if (!ok) {
        // One line, naming the shader.
        check(!logged.empty() && logged.find('\n') == logged.size() - 1
              && logged.rfind(shaderPath + " : ", 0) == 0);
        return 0;
    }
    check(logged.empty());
    check(expanded.find(directive) == std::string::npos);
    check(expanded.size() <= source.size() + size_t(reads) * largest);
    std::string reference = source;
    check(replaceFromTheStart(reference, files) && reference == expanded);
    return 0;
}
