// Log: tab-indented sections in "log.txt", flushed after every operation.
#include "core/Log.h"

#include <cstdarg>

namespace {
Log* logInstance = nullptr;
}

Log* Log::instance()
{
    if (!logInstance)
        logInstance = new Log();
    return logInstance;
}

void Log::destroy()
{
    delete logInstance;
    logInstance = nullptr;
}

Log::~Log()
{
    close();
}

void Log::open(const char* path)
{
    close();
    depth = 0;
    file = std::fopen(path, "w");
}

void Log::close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

void Log::writeIndent(int level)
{
    for (int i = 0; i < level; ++i)
        std::fputc('\t', file);
}

void Log::beginSection(const std::string& name)
{
    if (file) {
        writeIndent(depth);
        std::fprintf(file, "[%s]\n", name.c_str());
        std::fflush(file);
    }
    ++depth;
}

void Log::endSection(const std::string& name)
{
    // Depth drops first, so the closing line sits level with the opening one. Unbalanced
    // closes take depth below zero; lines then carry no tabs until it is positive again.
    --depth;
    if (file) {
        writeIndent(depth);
        std::fprintf(file, "[%s]\n", name.c_str());
        std::fflush(file);
    }
}

void Log::writeLine(const std::string& text)
{
    if (!file)
        return;
    writeIndent(depth);
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

void Log::printf(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    writeLine(buffer);
}

void Log::writeLocated(const std::string& sourceFile, const std::string& function, int line,
                       const std::string& message)
{
    if (!file)
        return;
    writeIndent(depth);
    std::fprintf(file, "%s : %s +%d\n", sourceFile.c_str(), function.c_str(), line);
    writeIndent(depth + 1);
    std::fputs(message.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}
