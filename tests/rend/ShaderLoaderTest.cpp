// ShaderLoader without a GL context: extension matching, include expansion and its termination
// rules, the failure messages and the dump. Each case writes its files into a private directory.
#include "rend/ShaderLoader.h"

#include "core/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A private working directory with the log open and a loader whose shader directory is "dir/".
struct LoaderWorld {
    LoaderWorld()
    {
        Log::instance()->open("log.txt");
        loader.shaderDirectory = "dir/";
    }
    ~LoaderWorld() { Log::destroy(); }

    void write(const Files& files)
    {
        std::filesystem::create_directories("dir");
        for (const auto& [path, text] : files)
            std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> log() const { return readLines("log.txt"); }

    ScopedWorkDir work;
    ShaderLoader loader;
};

} // namespace

TEST(ShaderLoaderTest, SupportsExtensionComparesEveryEntryExactly)
{
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"dir/a.vert", true},
        {"dir/a.frag", true},
        {"dir/a.geom", true},  // the last named entry counts
        {"dir/a.VERT", false}, // case-sensitive
        {"dir/a.ver", false},  // no prefix match
        {"dir/a.vertx", false},
        {"dir/a.b.frag", true}, // only the text after the last "."
        {"dir/a.frag.txt", false},
        {"dir/vert", false},    // no "." at all
        {"dir/a.", false},      // the trailing ":" names no extension
        {"dir/a.comp", false},  // not in the list
    };
    ShaderLoader loader;
    EXPECT_EQ(loader.extensions, "vert:frag:geom:");
    for (const auto& c : cases)
        EXPECT_EQ(loader.supportsExtension(c.path), c.expected) << c.path;
}

TEST(ShaderLoaderTest, ExpandsNestedIncludesInPlaceAndKeepsTheUnexpandedText)
{
    LoaderWorld world;
    world.write({
        {"dir/main.frag", "A\n#include <outer.glsl>\nB\n#include <leaf.glsl>\nC\n"},
        {"dir/outer.glsl", "O1\n#include <leaf.glsl>\nO2"},
        {"dir/leaf.glsl", "L"},
    });
    Ref<Shader> shader = world.loader.load("dir/main.frag", FragmentShader);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source, "A\nO1\nL\nO2\nB\nL\nC\n");
    EXPECT_EQ(shader->unexpandedSource, "A\n#include <outer.glsl>\nB\n#include <leaf.glsl>\nC\n");
    EXPECT_EQ(shader->name, "dir/main.frag");
    EXPECT_EQ(shader->type, FragmentShader);
    EXPECT_EQ(shader->object, 0u);
    EXPECT_TRUE(world.log().empty());
}

// An included text can complete a directive with the text on either side of it: expanded as
// searching again from the start would, so no directive is left in a shader that loaded.
TEST(ShaderLoaderTest, DirectivesCompletedAcrossAnIncludedTextAreExpanded)
{
    const struct {
        const char* name;
        Files files;
        const char* expected;
    } cases[] = {
        {"completed by the text after it",
         {{"dir/main.vert", "A #include <head.glsl><leaf.glsl>\n"}, {"dir/head.glsl", "#include "}},
         "A L\n"},
        {"completed by the text before it",
         {{"dir/main.vert", "#inc#include <tail.glsl>\n"}, {"dir/tail.glsl", "lude <leaf.glsl>"}},
         "L\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderWorld world;
        world.write(c.files);
        world.write({{"dir/leaf.glsl", "L"}});
        Ref<Shader> shader = world.loader.load("dir/main.vert", VertexShader);
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->source, c.expected);
        EXPECT_TRUE(world.log().empty());
    }
}

// Every way a load fails answers null with exactly one line naming the cause; none may hang.
TEST(ShaderLoaderTest, FailedLoadsAnswerNullWithOneLine)
{
    const struct {
        const char* name;
        Files files;
        const char* expectedLine;
    } cases[] = {
        {"missing file", {}, "Unable to open shader 'dir/main.vert' "},
        {"empty file", {{"dir/main.vert", ""}}, "Unable to open shader 'dir/main.vert' "},
        {"missing include",
         {{"dir/main.vert", "#include <gone.glsl>\n"}},
         "dir/main.vert : Unable to open shader include 'dir/gone.glsl' "},
        {"missing include two levels down",
         {{"dir/main.vert", "#include <a.glsl>\n"}, {"dir/a.glsl", "x\n#include <gone.glsl>"}},
         "dir/main.vert : Unable to open shader include 'dir/gone.glsl' "},
        {"empty include",
         {{"dir/main.vert", "#include <empty.glsl>\n"}, {"dir/empty.glsl", ""}},
         "dir/main.vert : Unable to open shader include 'dir/empty.glsl' "},
        {"unterminated at end of file",
         {{"dir/main.vert", "void main() {}\n#include <a.glsl"}},
         "dir/main.vert : Unterminated shader include directive "},
        {"unterminated line before a later \">\"",
         {{"dir/main.vert", "#include <a.glsl\nbool b = 1 > 0;\n"}},
         "dir/main.vert : Unterminated shader include directive "},
        {"unterminated inside an include",
         {{"dir/main.vert", "#include <a.glsl>\n"}, {"dir/a.glsl", "#include <"}},
         "dir/main.vert : Unterminated shader include directive "},
        {"include of itself",
         {{"dir/a.glsl", "#include <a.glsl>\n"}, {"dir/main.vert", "#include <a.glsl>\n"}},
         "dir/main.vert : Shader include 'dir/a.glsl' includes itself "},
        {"stage file includes itself",
         {{"dir/main.vert", "#include <main.vert>\n"}},
         "dir/main.vert : Shader include 'dir/main.vert' includes itself "},
        {"cycle through another file",
         {{"dir/main.vert", "#include <a.glsl>\n"},
          {"dir/a.glsl", "#include <b.glsl>\n"},
          {"dir/b.glsl", "#include <a.glsl>\n"}},
         "dir/main.vert : Shader include 'dir/a.glsl' includes itself "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderWorld world;
        world.write(c.files);
        EXPECT_FALSE(world.loader.load("dir/main.vert", VertexShader));
        EXPECT_EQ(world.log(), std::vector<std::string>{c.expectedLine});
    }
}

// Each level includes the next one twice: no cycle, but the text doubles per level. The bound on
// expansions stops it long before it exhausts memory.
TEST(ShaderLoaderTest, ExpansionCountIsBounded)
{
    LoaderWorld world;
    Files files = {{"dir/main.vert", "#include <l0.glsl>\n"}};
    for (int level = 0; level < 40; ++level) {
        const std::string next = "#include <l" + std::to_string(level + 1) + ".glsl>\n";
        files.emplace_back("dir/l" + std::to_string(level) + ".glsl", next + next);
    }
    files.emplace_back("dir/l40.glsl", "x");
    world.write(files);
    EXPECT_FALSE(world.loader.load("dir/main.vert", VertexShader));
    EXPECT_EQ(world.log(),
              std::vector<std::string>{"dir/main.vert : More than 256 shader includes "});

    // The same file included many times side by side is not a cycle.
    const std::string include = "#include <l40.glsl>\n";
    world.write({{"dir/wide.vert", include + include + include}});
    Ref<Shader> wide = world.loader.load("dir/wide.vert", VertexShader);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->source, "x\nx\nx\n");
}

TEST(ShaderLoaderTest, DumpWritesTheExpandedSourceUnderTheFileName)
{
    LoaderWorld world;
    world.write({{"dir/main.vert", "#include <leaf.glsl>\n"}, {"dir/leaf.glsl", "L"}});
    std::filesystem::create_directories("dumps");
    world.loader.dump = true;
    world.loader.dumpDirectory = "dumps";
    ASSERT_TRUE(world.loader.load("dir/main.vert", VertexShader));
    EXPECT_EQ(readFile("dumps/main.vert"), "L\n");
}
