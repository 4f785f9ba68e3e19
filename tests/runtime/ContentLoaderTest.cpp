// The description file's boolean words, which are wider than TinyXML-2's own boolean query:
// "true", "yes", "1" and "false", "no", "0" in any case; anything else keeps the fallback.
#include "runtime/ContentLoader.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentLoaderTest, BooleanWordsInAnyCase)
{
    const struct {
        const char* text; // null: the attribute is absent
        bool fallback;
        bool expected;
    } cases[] = {
        {"true", false, true},  {"TRUE", false, true},  {"Yes", false, true},
        {"yes", false, true},   {"1", false, true},     {"false", true, false},
        {"fAlSe", true, false}, {"NO", true, false},    {"0", true, false},
        // Not words of the rule: the fallback, whichever it is.
        {nullptr, true, true},  {nullptr, false, false}, {"", true, true},
        {"on", false, false},   {"off", true, true},    {" yes", false, false},
        {"yes ", false, false}, {"10", false, false},   {"01", true, true},
        {"y", false, false},    {"truee", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? std::string("\"") + c.text + "\"" : std::string("absent"));
        EXPECT_EQ(parseBoolean(c.text, c.fallback), c.expected);
    }
}

} // namespace
