// The process entry: the command line, then one Halcyon, run once. A wrong option prints the
// usage on stderr and exits with 2 before anything opens; otherwise the exit code is 0 whatever
// happened (a cancelled setup included): failures are in "log.txt" and, at start-up, in a
// warning box.
#include "app/CommandLine.h"
#include "parts/Halcyon.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Error:
        std::fprintf(stderr, "halcyon: %s\n%s", line.error.c_str(), usageText("halcyon").c_str());
        return 2;
    case CommandLine::Help:
        std::fputs(usageText("halcyon").c_str(), stdout);
        return 0;
    case CommandLine::Version:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Run:
        break;
    }
    Halcyon* demo = new Halcyon();
    demo->setLaunchOptions(line.options);
    demo->run();
    delete demo;
    return 0;
}
