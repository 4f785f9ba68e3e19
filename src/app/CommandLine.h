// The command line of the demo's program: what it presets before the setup dialog, whether the
// dialog shows at all, and the usage text. Parsing has no side effects, so tests walk it as a
// table; the program prints and exits on what it answers.
#pragma once

#include "app/Application.h"

#include <string>
#include <vector>

struct CommandLine {
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    LaunchOptions options;
    std::string error;  // for Error: what was wrong, naming the option
};

// GNU long options ("--size 1280x720" or "--size=1280x720"); the last of two that contradict
// each other wins. Anything unknown, malformed or out of range answers Error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText(const std::string& program);
std::string versionText();
