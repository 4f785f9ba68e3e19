// The description file without a context: its boolean words, which are wider than TinyXML-2's
// own boolean query ("true", "yes", "1" and "false", "no", "0" in any case; anything else keeps
// the fallback), and the order its reader hands records in.
#include "runtime/ContentDescription.h"
#include "runtime/DescriptionFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

// Keeps each record as "kind name", refusing none.
struct RecordNames : content::DescriptionSink {
    bool song(const content::SongRecord& r) override { return keep("song " + r.file); }
    bool target(const content::TargetRecord& r) override
    {
        const char* kinds[] = {"texture", "cubemap", "renderbuffer"};
        return keep(std::string(kinds[int(r.kind)]) + " " + r.name);
    }
    bool framebuffer(const content::FramebufferRecord& r) override { return keep("fbo " + r.name); }
    bool program(const content::ProgramRecord& r) override { return keep("program " + r.name); }
    bool texture(const content::TextureRecord& r) override
    {
        return keep((r.cube ? "cubemap " : "image ") + r.name);
    }
    bool mesh(const content::MeshRecord& r) override { return keep("mesh " + r.name); }
    bool keep(const std::string& name)
    {
        names.push_back(name);
        return true;
    }
    std::vector<std::string> names;
};

} // namespace

// Without a context: the records in the order the loader makes them, the targets pass by pass
// before the framebuffer that comes first in the file.
TEST(ContentLoaderTest, DescriptionReadsIntoRecordsInLoadOrder)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(completeDescription), tinyxml2::XML_SUCCESS);
    ContentContext context;
    context.screenWidth = 64;
    context.screenHeight = 48;
    RecordNames records;
    ASSERT_TRUE(content::readDescription(document, context, records));
    EXPECT_EQ(records.names,
              (std::vector<std::string>{"song song.ogg", "texture colour", "cubemap probe",
                                        "renderbuffer depth", "fbo gbuffer", "program plain",
                                        "program count", "program capture", "image tiny",
                                        "image grey", "cubemap sky", "mesh triangle"}));
}
