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

// The view-space position (x, y, z) of texel (x, y) of a width x height target, counted from
// the bottom row as GL reads, at depth-buffer value depth, through the inverse projection
// (row-major).
void viewPositionOfTexel(const float inverseProjection[16], int x, int y, int width, int height,
                         float depth, float position[3]);

// Routes start-up warning boxes into a list for as long as it lives.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    static std::vector<std::string>& texts();
};
