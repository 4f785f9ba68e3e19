// Loader: the base of the file loaders, answering whether a path's extension is one of the
// loader's ":"-separated list. Matching is exact and case-sensitive.
#include "rend/Loader.h"

bool Loader::supportsExtension(const std::string& path) const
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = path.substr(dot + 1);
    // Every entry counts, the last one included; the empty entry a trailing ":" leaves names no
    // extension, so a path ending in "." matches nothing.
    size_t start = 0;
    while (start <= extensions.size()) {
        size_t end = extensions.find(':', start);
        if (end == std::string::npos)
            end = extensions.size();
        if (end > start && extensions.compare(start, end - start, extension) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
