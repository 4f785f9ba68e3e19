// Test helpers: working directories, files, the message-box recorder.
#include "support/TestSupport.h"

#include "app/MessageBox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>

#include <unistd.h>

ScopedWorkDir::ScopedWorkDir()
{
    char buffer[4096];
    // When getcwd fails, "/tmp" is where the destructor returns.
    previous = getcwd(buffer, sizeof(buffer)) ? buffer : "/tmp";
    char pattern[] = "/tmp/korvex-test-XXXXXX";
    // mkdtemp writes the unique name into pattern in place; when it fails, dir falls back to
    // "/tmp".
    dir = mkdtemp(pattern) ? pattern : "/tmp";
    // When chdir fails, dir becomes previous, which the destructor's dir != previous check uses to
    // skip removal.
    if (chdir(dir.c_str()) != 0)
        dir = previous;
}

ScopedWorkDir::~ScopedWorkDir()
{
    // Removes only a directory made here: the return must succeed, dir must differ from previous
    // and must start with "/tmp/korvex-test-", so the "/tmp" fallback is never removed.
    if (chdir(previous.c_str()) == 0 && dir != previous && dir.rfind("/tmp/korvex-test-", 0) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

std::string readFile(const std::string& path)
{
    // A missing file yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

int findLine(const std::vector<std::string>& lines, const std::string& text, int from)
{
    // A negative from starts at 0.
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[i];
        const size_t start = line.find_first_not_of('\t');
        // After the leading tabs the rest must equal text exactly: "\t\tfoo" matches "foo", but
        // "\tfoo bar" does not; an empty or all-tab line never matches.
        if (start != std::string::npos && line.compare(start, std::string::npos, text) == 0)
            return i;
    }
    return -1;
}

namespace {
void recordMessageBox(const char* text)
{
    MessageBoxRecorder::texts().push_back(text);
}
} // namespace

MessageBoxRecorder::MessageBoxRecorder()
{
    // Cleared here, so each recorder sees only the boxes raised while it lives.
    texts().clear();
    setMessageBoxHandler(recordMessageBox);
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    setMessageBoxHandler(nullptr);
}

std::vector<std::string>& MessageBoxRecorder::texts()
{
    // A static outlives the recorder, so texts stay readable after it is destroyed.
    static std::vector<std::string> recorded;
    return recorded;
}

void viewPositionOfTexel(const float inverseProjection[16], int x, int y, int width, int height,
                         float depth, float position[3])
{
    // The texel centre goes to NDC: x 0 of width 64 gives 0.5 / 64 * 2 - 1 = -0.984375; depth 0..1
    // maps to -1..1.
    const float ndc[4] = {(static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2 - 1,
                          (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2 - 1,
                          depth * 2 - 1, 1};
    float p[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            p[r] += inverseProjection[4 * r + k] * ndc[k];
    for (int k = 0; k < 3; ++k)
        position[k] = p[k] / p[3];
}
