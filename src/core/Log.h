// The one logger of the process: every diagnostic goes to "log.txt" as tab-indented sections.
// No levels, no time stamps; every operation flushes so the file is complete up to the last line
// even if the process dies. Only the main thread logs; there is no lock.
#pragma once

#include <cstdio>
#include <string>

class Log {
public:
    // The process-wide logger, created on first use with no file open.
    static Log* instance();
    // Closes the file and deletes the logger; the next instance() starts afresh.
    static void destroy();

    // Opens the log for output, truncating it. A file that cannot be opened leaves every later
    // write silently lost.
    void open(const char* path = "log.txt");
    void close();

    void beginSection(const std::string& name);
    void endSection(const std::string& name);
    void writeLine(const std::string& text);
    // Formats into a 2048-byte buffer; longer text is cut, never written past the buffer.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeLocated(const std::string& sourceFile, const std::string& function, int line,
                      const std::string& message);

    int getDepth() const { return depth; }

private:
    Log() = default;
    ~Log();
    void writeIndent(int level);

    int depth = 0;
    FILE* file = nullptr;
};
