// A private working directory with "log.txt" open in it, for tests of code that logs but needs
// no GL context (decoders, parsers, loaders). The log closes before the directory goes.
#pragma once

#include "core/Log.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

struct LoggedWorkDir {
    LoggedWorkDir() { Log::instance()->open("log.txt"); }
    ~LoggedWorkDir() { Log::destroy(); }
    std::vector<std::string> log() const { return readLines("log.txt"); }

    ScopedWorkDir work; // constructed first: the log opens inside it
};
