// The engine's log opened on an in-memory file, so a fuzz target can tell what one input logged:
// the readers promise a line for every failure and none for a success. The file is emptied now
// and then, so a long run does not fill memory with failure lines.
#pragma once

#include "core/Log.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

class LogTap {
public:
    LogTap() : fd(memfd_create("korvex-fuzz-log", 0)), path("/proc/self/fd/" + std::to_string(fd))
    {
        if (fd < 0)
            __builtin_trap();
        Log::instance()->open(path.c_str());
    }

    // Starts an input: what it logs is what follows.
    void begin()
    {
        if (size() > (size_t(1) << 20))
            Log::instance()->open(path.c_str()); // truncates
        start = size();
    }
    // The text logged since begin.
    std::string logged() const
    {
        std::string text(size() - start, '\0');
        if (!text.empty()
            && pread(fd, text.data(), text.size(), off_t(start)) != ssize_t(text.size()))
            __builtin_trap();
        return text;
    }

private:
    size_t size() const
    {
        struct stat status {};
        if (fstat(fd, &status) != 0)
            __builtin_trap();
        return size_t(status.st_size);
    }

    int fd;
    std::string path;
    size_t start = 0;
};
