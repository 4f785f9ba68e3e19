// The log's file format: indentation, sections, the formatting bound, truncation at open.
#include "core/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens the singleton log, runs the writes, reads back log.txt (the file a bare open() writes to),
// then destroys the singleton. Destroying it means the next case starts on a new instance at depth
// 0, so no depth carries over between cases.
std::string logAfter(const std::function<void(Log*)>& write)
{
    Log* log = Log::instance();
    log->open();
    write(log);
    const std::string text = readFile("log.txt"); // readable before close: every line is flushed
    Log::destroy();
    return text;
}

} // namespace

TEST(LogTest, WritesTheFileFormat)
{
    ScopedWorkDir work;
    const struct {
        const char* name;
        std::function<void(Log*)> write;
        const char* expected;
    } cases[] = {
        {"line at depth 0", [](Log* l) { l->writeLine("hello"); }, "hello\n"},
        {"nested sections repeat their opening line",
         [](Log* l) {
             // Each section line is written at the depth outside it. Tracing the depth 0, 1, 2, 1,
             // 0 gives "[driver]" twice at one tab and "[initiate]" twice flush left.
             l->beginSection("initiate");
             l->beginSection("driver");
             l->writeLine("GL_VENDOR: x");
             l->endSection("driver");
             l->endSection("initiate");
         },
         "[initiate]\n\t[driver]\n\t\tGL_VENDOR: x\n\t[driver]\n[initiate]\n"},
        {"printf indents and keeps embedded newlines",
         [](Log* l) {
             l->beginSection("s");
             // The text is written as formatted and the log still ends the line, so the format's
             // own "\n" leaves an empty line.
             l->printf("Unable to initiate %s\n", "Intro");
         },
         "[s]\n\tUnable to initiate Intro\n\n"},
        {"located message one level deeper",
         [](Log* l) {
             l->beginSection("s");
             // The location line, "file : function +line", sits at the current depth; the message
             // sits one tab deeper.
             l->writeLocated("src/rend/Program", "Program::link", 42, "error text");
         },
         "[s]\n\tsrc/rend/Program : Program::link +42\n\t\terror text\n"},
        {"endSection at depth 0 writes flush left and leaves depth -1",
         [](Log* l) {
             // At depth 0 the stray end still writes its line, then drops the depth to -1. A
             // negative depth writes no tabs, so "back to 0" only restores depth 0, and it takes
             // one more section to reach a single tab.
             l->endSection("stray");
             l->writeLine("no tabs");
             l->beginSection("back to 0");
             l->writeLine("still none");
             l->beginSection("one");
             l->writeLine("one tab");
         },
         "[stray]\nno tabs\n[back to 0]\nstill none\n[one]\n\tone tab\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logAfter(c.write), c.expected) << c.name;
}

TEST(LogTest, EndSectionAtDepthZeroLeavesMinusOne)
{
    ScopedWorkDir work;
    Log* log = Log::instance();
    log->open();
    log->endSection("x");
    EXPECT_EQ(log->getDepth(), -1);
    Log::destroy();
}

TEST(LogTest, PrintfCutsAtItsBuffer)
{
    ScopedWorkDir work;
    // 5000 characters is more than the 2048-byte format buffer holds.
    const std::string longText(5000, 'x');
    const std::string text = logAfter([&](Log* l) {
        l->beginSection("s");
        l->printf("%s", longText.c_str());
    });
    // 2047 characters fit the 2048-byte buffer with its terminator; the tab is not counted.
    EXPECT_EQ(text, "[s]\n\t" + std::string(2047, 'x') + "\n");
}

TEST(LogTest, EachOpenTruncatesThePreviousLog)
{
    ScopedWorkDir work;
    logAfter([](Log* l) { l->writeLine("first run, a long line that must disappear"); });
    EXPECT_EQ(logAfter([](Log* l) { l->writeLine("second"); }), "second\n");
}

TEST(LogTest, UnopenableFileLosesWritesSilently)
{
    ScopedWorkDir work;
    Log* log = Log::instance();
    // The directory does not exist, so every write below is dropped. The sections still move the
    // depth, and the matched pair returns it to 0.
    log->open("no/such/dir/log.txt");
    log->beginSection("a");
    log->printf("%d", 1);
    log->writeLocated("f", "g", 1, "m");
    log->endSection("a");
    EXPECT_EQ(log->getDepth(), 0);
    Log::destroy();
}
