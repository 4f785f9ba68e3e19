// Helpers for tests that run the shipped programs as child processes: starting one with silent
// audio (its output optionally into files), waiting for a condition with a deadline, and
// waiting for a child's exit without ever hanging the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// Starts the program with the arguments (argv[0] is its file name) and SDL's dummy audio driver;
// stdout and stderr go to the named files when given.
pid_t startProgram(const char* path, const std::vector<std::string>& arguments,
                   const char* stdoutFile = nullptr, const char* stderrFile = nullptr);

// Polls the condition every 50 ms until it holds or the seconds have passed.
bool waitFor(const std::function<bool()>& condition, double seconds);

// The child's exit code once it ends within the time; -2 when it did not (it is killed then),
// -3 when a signal ended it.
int exitCodeWithin(pid_t child, double seconds);
