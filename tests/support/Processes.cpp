// Child processes for the tests that run the shipped programs.
#include "support/Processes.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

pid_t startProgram(const char* path, const std::vector<std::string>& arguments, const char* stdoutFile,
                   const char* stderrFile)
{
    const pid_t child = fork();
    // The parent gets the child's pid; a failed fork returns -1 with no child.
    if (child != 0)
        return child;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Exit code 126 marks a failed redirection and 127 a failed exec, so exitCodeWithin tells them
    // apart; _exit skips the atexit handlers and stdio buffers copied from the parent.
    if ((stdoutFile && !std::freopen(stdoutFile, "w", stdout))
        || (stderrFile && !std::freopen(stderrFile, "w", stderr)))
        _exit(126);
    std::string name = path;
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so "demo" stays "demo" and
    // "bin/demo" becomes "demo".
    name = name.substr(name.rfind('/') + 1);
    std::vector<char*> argv{name.data()};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path, argv.data());
    _exit(127);
}

bool waitFor(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last check after the deadline, so a condition met during the final sleep still counts;
    // zero seconds checks exactly once.
    return condition();
}

int exitCodeWithin(pid_t child, double seconds)
{
    int status = 0;
    if (!waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, seconds)) {
        // The blocking waitpid after the kill reaps the child, so no zombie is left.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}
