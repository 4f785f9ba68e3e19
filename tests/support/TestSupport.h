// Helpers shared by the tests: a private working directory (so each test's "log.txt" is its
// own), file reading, and the message-box recorder.
#pragma once

#include <string>
#include <vector>

// Creates a fresh directory under /tmp, makes it the working directory, and returns to the
// previous one (removing the directory) when it goes out of scope.
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    const std::string& path() const { return dir; }

private:
    std::string dir;
    std::string previous;
};

std::string readFile(const std::string& path);
std::vector<std::string> readLines(const std::string& path);

// Index of the first line equal to text (ignoring leading tabs) at or after from, or -1.
int findLine(const std::vector<std::string>& lines, const std::string& text, int from = 0);

// Routes start-up warning boxes into a list for as long as it lives.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    static std::vector<std::string>& texts();
};
