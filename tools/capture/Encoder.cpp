// ffmpeg as a child process, and the WAV writer.
#include "Encoder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tools::capture {

namespace {

// fork and exec with stdin from `input` (or /dev/null) and stdout and stderr into logPath.
pid_t spawn(const std::vector<std::string>& command, int input, const std::string& logPath)
{
    const pid_t child = fork();
    // The parent gets the child's pid, or -1 when fork fails; only the child goes on.
    if (child != 0)
        return child;
    // A process group of its own keeps terminal signals sent to our foreground group, such as
    // Ctrl-C, away from the encoder.
    setpgid(0, 0);
    // Signals set to be ignored stay ignored across exec, so both are reset for the encoder.
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 and 127 are nonzero, so waitSucceeded reports a child that could not open its files or
    // exec as a failure; _exit skips the parent's atexit handlers and stdio buffers copied by
    // fork.
    if (in < 0 || log < 0)
        _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does no PATH search, which is why the command's first element must be a full path such
    // as findOnPath returns.
    execv(argv[0], argv.data());
    _exit(127);
}

bool waitSucceeded(pid_t child)
{
    int status = 0;
    // Retries only when interrupted; a child killed by a signal counts as failure, as does any
    // exit code other than 0.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void put16(std::FILE* f, uint16_t v)
{
    // Lowest byte first, as WAV needs.
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, uint32_t v)
{
    put16(f, uint16_t(v));
    put16(f, uint16_t(v >> 16));
}

} // namespace

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty PATH entry, leading, trailing or between "::", means the current directory; an
        // unset PATH is tried once, as ".".
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

FramePipe::~FramePipe()
{
    // Closes the pipe and reaps the child if finish has not already done so.
    if (fd >= 0 || child > 0)
        finish();
}

bool FramePipe::start(const std::vector<std::string>& command, const std::string& logPath)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    // The write end is close-on-exec so the encoder does not inherit it; a copy held by the child
    // would keep its stdin open and it would never see end of input.
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    child = spawn(command, ends[0], logPath);
    // Our copy of the read end is closed so only the child holds it.
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return false;
    }
    fd = ends[1];
    return true;
}

bool FramePipe::write(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // Loops over partial writes; an empty buffer answers true, and a closed pipe with bytes left
    // answers false.
    while (size > 0 && fd >= 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false; // EPIPE: the encoder has gone
        }
        bytes += written;
        size -= size_t(written);
    }
    return size == 0;
}

bool FramePipe::finish()
{
    // Closing first gives the encoder end of input, so it can finish its file before waitpid
    // returns.
    if (fd >= 0)
        close(fd);
    fd = -1;
    // A pipe never started, or already finished, answers false.
    if (child <= 0)
        return false;
    const bool ok = waitSucceeded(child);
    child = -1;
    return ok;
}

bool runToEnd(const std::vector<std::string>& command, const std::string& logPath)
{
    const pid_t child = spawn(command, -1, logPath);
    return child > 0 && waitSucceeded(child);
}

bool writeWav(const std::string& path, const int16_t* samples, size_t frames, int rate)
{
    // Each stereo frame is two 16-bit samples, 4 bytes; the RIFF size field must hold 36 + bytes
    // in 32 bits, about 1.07 billion frames, 6.2 hours at 48000 a second.
    const uint64_t bytes = uint64_t(frames) * 4;
    if (bytes > 0xFFFFFFFFull - 36)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after its own field: 4 for "WAVE", 24 for the fmt chunk, 8
    // for the data header, then the samples.
    put32(f, uint32_t(36 + bytes));
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The fmt chunk is 16 bytes: format, 2 channels, rate, bytes a second (rate × 4), 4 bytes a
    // frame, 16 bits a sample.
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 2);
    put32(f, uint32_t(rate));
    put32(f, uint32_t(rate) * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, uint32_t(bytes));
    // Samples are little-endian in the file, as in memory here.
    const size_t written = frames ? std::fwrite(samples, 4, frames, f) : 0;
    // Success needs every frame written, the flush and the close to succeed.
    const bool ok = written == frames && std::fflush(f) == 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace tools::capture
