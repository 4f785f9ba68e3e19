// The timeline: which parts a song time reaches, in what order, and when the demo is over.
#include "core/Log.h"
#include "runtime/Part.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared record of every Recorder call in the order made; each check clears it first, so only
// calls from the step under test are compared.
std::vector<std::string> calls;

// A Part that only records its lifecycle calls under its label; ok is what initiate returns, so a
// part can be made to fail on purpose.
struct Recorder : Part {
    explicit Recorder(const char* label, bool ok = true) : label(label), ok(ok) {}
    bool initiate() override { calls.push_back(label + ".initiate"); return ok; }
    void terminate() override { calls.push_back(label + ".terminate"); }
    // The time is logged in tenths, truncated to int, so 7.0 appears as "update@70".
    void update(float time, float) override { calls.push_back(label + ".update@" + std::to_string(int(time * 10))); }
    void render(Device*, float, float) override { calls.push_back(label + ".render"); }
    std::string label;
    bool ok;
};

} // namespace

TEST(TimelineTest, SpansAreStartInclusiveEndExclusiveAndRenderInListOrder)
{
    PartList parts;
    // Parts go in out of time order: at time 10 B renders before Overlay, and termination follows
    // the order of adding, not of start time.
    parts.addPart("B", 10.0f, new Recorder("b"), 20.0f);
    parts.addPart("A", 0.0f, new Recorder("a"), 10.0f);
    parts.addPart("Overlay", 5.0f, new Recorder("o"), 12.0f);
    parts.addPart("Late", 30.0f, new Recorder("l"), 40.0f);

    const struct { float time; bool active; std::vector<std::string> expected; } cases[] = {
        {-0.5f, true, {}},                                        // before the music: nothing, not the end
        {0.0f, true, {"a.update@0", "a.render"}},                 // start is inclusive
        {7.0f, true, {"a.update@70", "a.render", "o.update@70", "o.render"}},
        {10.0f, true, {"b.update@100", "b.render", "o.update@100", "o.render"}}, // end exclusive
        {20.0f, false, {}},                                       // the gap before "Late" ends it
        {35.0f, true, {"l.update@350", "l.render"}},
        {40.0f, false, {}},
    };
    for (const auto& c : cases) {
        calls.clear();
        // Recorder's render ignores its device, so a null device is enough here.
        EXPECT_EQ(parts.updateParts(nullptr, c.time, 0.016f), c.active) << "t = " << c.time;
        EXPECT_EQ(calls, c.expected) << "t = " << c.time;
    }
    calls.clear();
    // Every part is terminated and the list emptied.
    parts.terminateParts();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.terminate", "a.terminate", "o.terminate", "l.terminate"}));
    EXPECT_TRUE(parts.entries().empty());
}

TEST(TimelineTest, InitiationStopsAtTheFirstFailure)
{
    // The log is opened in a scratch working directory so its "log.txt" holds only this test's
    // lines.
    ScopedWorkDir work;
    Log::instance()->open();
    PartList parts;
    parts.addPart("Good", 0, new Recorder("g"), 1);
    parts.addPart("Broken", 1, new Recorder("x", false), 2);
    parts.addPart("Never", 2, new Recorder("n"), 3);
    calls.clear();
    // "Never" is not initiated once "Broken" fails, and the failing part is named in the log.
    EXPECT_FALSE(parts.initiateParts());
    EXPECT_EQ(calls, (std::vector<std::string>{"g.initiate", "x.initiate"}));
    EXPECT_EQ(readLines("log.txt"), std::vector<std::string>{"Unable to initiate Broken"});
    // Parts are still terminated after a failed initiation; the log is destroyed last.
    parts.terminateParts();
    Log::destroy();
}
