// Damaged content through the whole program: one file of each kind missing, cut to a third, or
// with sixteen random bytes written into it, in a copy of the built content set, and the harness
// asked for one frame. Each must either refuse the start with the warning box and a log line
// naming what failed, or run on where the damage cannot be told from content (pixel data, a
// stretch of the song) or where the content has a fallback (the gradient file); never crash and
// never hang.
#include "support/Processes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Damage { Missing, Cut, RandomBytes };

struct Expected {
    bool refused;          // the start fails with the box; otherwise it runs on
    const char* logNames;  // for a refusal: what the log names (the file, or its content name)
};

struct Kind {
    const char* name;
    const char* file; // in the content set
    Expected missing, cut, random;
};

const Kind kinds[] = {
    {"description", "demo.xml", {true, "demo.xml"}, {true, "demo.xml"}, {true, "demo.xml"}},
    {"scene", "scenes/intro.lwz", {true, "intro.lwz"}, {true, "intro.lwz"}, {true, "intro.lwz"}},
    {"cache", "intro.dat", {true, "intro.dat"}, {true, "intro.dat"}, {true, "intro.dat"}},
    {"mesh", "models/building1.rmzh", {true, "building1"}, {true, "building1"}, {true, "building1"}},
    {"png", "textures/color_map.png", {true, "color_map"}, {true, "color_map"}, {true, "color_map"}},
    // These random bytes land in a marker segment; in the entropy-coded data alone they would
    // decode to other pixels and run on.
    {"jpeg", "textures/con006-diff.jpg", {true, "con006-diff"}, {true, "con006-diff"}, {true, "con006-diff"}},
    {"shader", "shaders/post/glow.frag", {true, "post/glow"}, {true, "post/glow"}, {true, "post/glow"}},
    {"include", "shaders/include/lighting.glsl", {true, "lighting.glsl"}, {true, "deferred/"},
     {true, "deferred/"}},
    // A third of the song still plays past the frame asked for (the demo ends where it ends);
    // Vorbis skips pages it cannot read.
    {"song", "music/halcyon.ogg", {true, "halcyon.ogg"}, {false, nullptr}, {false, nullptr}},
    // Without the gradient the ramp is grey; a short file fills its leading entries.
    {"gradient", "hos_gradient.grad", {false, nullptr}, {false, nullptr}, {false, nullptr}},
};

void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.file;
}

// `to` as a copy of `from` made of links, except the file at `path` below it, which is left out
// for the caller to write.
void mirrorWithout(const fs::path& from, const fs::path& to, const fs::path& path)
{
    fs::create_directories(to);
    const fs::path first = *path.begin();
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (name != first)
            fs::create_symlink(entry.path(), to / name);
        else if (path.has_parent_path())
            mirrorWithout(entry.path(), to / name, path.lexically_relative(first));
    }
}

void writeDamaged(const fs::path& original, const fs::path& target, Damage damage)
{
    if (damage == Damage::Missing)
        return;
    std::string bytes = readFile(original.string());
    if (damage == Damage::Cut) {
        bytes.resize(bytes.size() / 3);
    } else {
        uint32_t state = 12345;
        for (int i = 0; i < 16 && !bytes.empty(); ++i) {
            state = state * 1664525u + 1013904223u;
            const size_t at = (state >> 8) % bytes.size();
            state = state * 1664525u + 1013904223u;
            bytes[at] = static_cast<char>(state >> 24);
        }
    }
    std::ofstream(target, std::ios::binary) << bytes;
}

class DamagedContentTest : public ::testing::TestWithParam<Kind> {};

} // namespace

TEST_P(DamagedContentTest, RefusedWithTheBoxOrRunOnNeverACrashOrAHang)
{
    const Kind& kind = GetParam();
    const struct {
        const char* name;
        Damage damage;
        Expected expected;
    } damages[] = {
        {"missing", Damage::Missing, kind.missing},
        {"cut", Damage::Cut, kind.cut},
        {"random bytes", Damage::RandomBytes, kind.random},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(std::string(kind.file) + ", " + d.name);
        ScopedWorkDir work;
        mirrorWithout(HALCYON_DATA, "data", kind.file);
        writeDamaged(fs::path(HALCYON_DATA) / kind.file, fs::path("data") / kind.file, d.damage);
        fs::create_directory("frames");
        const int exitCode = exitCodeWithin(
            startProgram(HALCYON_HARNESS, {"--size", "160x90", "frames", "frames", "20"}, "out.txt", "err.txt"), 120);
        const std::string err = readFile("err.txt");
        const std::string log = readFile("log.txt");
        ASSERT_TRUE(exitCode == 0 || exitCode == 1) << "crashed (-3) or hung (-2): " << exitCode << "\n" << err;
        EXPECT_EQ(exitCode, d.expected.refused ? 1 : 0) << err << log;
        const bool box = err.find("warning box: Failed to load demo") != std::string::npos;
        EXPECT_EQ(box, d.expected.refused) << err;
        if (d.expected.refused)
            EXPECT_NE(log.find(d.expected.logNames), std::string::npos) << log;
        else
            EXPECT_TRUE(fs::exists("frames/beat-20.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedContentTest, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });
