// The encoder side of halcyon-capture: finding ffmpeg, running it with our frames on its
// standard input (in a process group of its own, so a Ctrl-C meant for us does not cut its file
// short), running it to completion, and writing the song's span as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tools::capture {

// The full path of an executable found on PATH, or empty.
std::string findOnPath(const std::string& name);

class FramePipe {
public:
    ~FramePipe();
    // Starts the program with its standard input a pipe from us and its output and errors into
    // logPath.
    bool start(const std::vector<std::string>& command, const std::string& logPath);
    // The whole buffer, or false when the program has gone (its log says why).
    bool write(const void* data, size_t size);
    // Closes the pipe and waits: true when the program ended with exit code 0.
    bool finish();

private:
    pid_t child = -1;
    int fd = -1;
};

// Runs the program to its end with its output and errors into logPath; true on exit code 0.
bool runToEnd(const std::vector<std::string>& command, const std::string& logPath);

// 16-bit PCM, interleaved stereo frames.
bool writeWav(const std::string& path, const int16_t* samples, size_t frames, int rate);

} // namespace tools::capture
