// The demo's command line: what each option presets, what is refused, and the program's answer
// to each (exit code, where the text goes, nothing opened on an error).
#include "app/CommandLine.h"
#include "support/Processes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

// Each argument list is parsed on its own. The action must match, and the error must be empty
// exactly when no message part is expected. Otherwise the error must contain that part.
TEST(CommandLineTest, OptionsPresetTheSettingsAndWrongOnesAreRefused)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        CommandLine::Action action;
        const char* error; // a part of the message, for Error
    } cases[] = {
        {"nothing", {}, CommandLine::Run, nullptr},
        {"everything", {"--no-setup", "--fullscreen", "--size", "1920x1080", "--no-vsync", "--samples", "4",
                        "--anisotropy=16"}, CommandLine::Run, nullptr},
        {"the last of two wins", {"--fullscreen", "--windowed", "--no-vsync", "--vsync"}, CommandLine::Run,
         nullptr},
        {"attached value", {"--size=640x400", "--samples=1"}, CommandLine::Run, nullptr},
        {"help", {"--size", "800x500", "--help"}, CommandLine::Help, nullptr},
        {"short help", {"-h"}, CommandLine::Help, nullptr},
        {"version", {"--version"}, CommandLine::Version, nullptr},
        {"unknown option", {"--fast"}, CommandLine::Error, "unrecognised option '--fast'"},
        {"single dash", {"-x"}, CommandLine::Error, "unrecognised option '-x'"},
        {"stray argument", {"demo.xml"}, CommandLine::Error, "unexpected argument 'demo.xml'"},
        {"missing value", {"--size"}, CommandLine::Error, "'--size' requires a value"},
        {"value on a flag", {"--vsync=1"}, CommandLine::Error, "'--vsync' takes no value"},
        {"size without x", {"--size", "1280"}, CommandLine::Error, "invalid size '1280'"},
        {"size with sign", {"--size", "-1280x720"}, CommandLine::Error, "invalid size"},
        {"size of zero", {"--size", "0x720"}, CommandLine::Error, "invalid size"},
        {"size too large", {"--size", "99999x720"}, CommandLine::Error, "invalid size"},
        {"size with junk", {"--size", "1280x720p"}, CommandLine::Error, "invalid size"},
        {"empty size", {"--size="}, CommandLine::Error, "invalid size ''"},
        {"samples off the table", {"--samples", "3"}, CommandLine::Error, "invalid level '3' for '--samples'"},
        {"samples of zero", {"--samples", "0"}, CommandLine::Error, "invalid level"},
        {"anisotropy too high", {"--anisotropy", "32"}, CommandLine::Error, "for '--anisotropy'"},
        {"anisotropy not a number", {"--anisotropy", "four"}, CommandLine::Error, "invalid level 'four'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << line.error;
        // For the non-error actions the expected text is empty. find("") returns 0, so the third
        // check always passes then, and the emptiness check does the work.
        const std::string expected = c.error ? c.error : "";
        EXPECT_EQ(line.error.empty(), expected.empty()) << line.error;
        EXPECT_NE(line.error.find(expected), std::string::npos) << line.error;
    }

    // What the accepted ones preset, over presets that differ from every option.
    ApplicationSettings base;
    base.width = 1280;
    base.height = 720;
    base.fullscreen = false;
    base.vsync = true;
    base.samples = 1;
    base.anisotropy = 1;
    const CommandLine everything = parseCommandLine(
        {"--no-setup", "--fullscreen", "--size", "1920x1080", "--no-vsync", "--samples", "4", "--anisotropy=16"});
    EXPECT_FALSE(everything.options.showSetup);
    ApplicationSettings s = base;
    everything.options.applyTo(s);
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.samples, 4);
    EXPECT_EQ(s.anisotropy, 16);

    // The presets start opposite to the last options given. Ending with fullscreen off and vsync
    // on therefore proves that the later option in the list won, not the preset.
    const CommandLine last = parseCommandLine({"--fullscreen", "--windowed", "--no-vsync", "--vsync"});
    s = base;
    s.fullscreen = true;
    s.vsync = false;
    last.options.applyTo(s);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.vsync);

    // No option: the dialog shows and every preset stands.
    const CommandLine none = parseCommandLine({});
    // An empty command line leaves the setup dialog shown.
    EXPECT_TRUE(none.options.showSetup);
    s = base;
    none.options.applyTo(s);
    EXPECT_EQ(s.width, base.width);
    EXPECT_EQ(s.height, base.height);
    EXPECT_EQ(s.vsync, base.vsync);
    EXPECT_EQ(s.samples, base.samples);
    EXPECT_EQ(s.anisotropy, base.anisotropy);
}

namespace {

struct Outcome {
    // -1 stays only if the code from exitCodeWithin is never assigned.
    int exitCode = -1;
    std::string out, err;
};

// Runs halcyon in the working directory with its output captured in files.
Outcome runHalcyon(const std::vector<std::string>& arguments)
{
    Outcome o;
    // Standard output and standard error go to files in the working directory. The wait for an
    // exit code is bounded by the limit passed to exitCodeWithin.
    o.exitCode = exitCodeWithin(startProgram(HALCYON_PATH, arguments, "out.txt", "err.txt"), 30);
    o.out = readFile("out.txt");
    o.err = readFile("err.txt");
    return o;
}

} // namespace

// None of these cases opens anything: no log is written and no window is asked for.
TEST(CommandLineTest, TheProgramAnswersHelpVersionAndErrorsBeforeItStarts)
{
    // Each case gives the exit code, the expected start of standard output and the expected start
    // of standard error. An empty start accepts any text.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: halcyon [OPTION]...", ""},
        {{"--version"}, 0, "halcyon 1.0", ""},
        {{"--bogus"}, 2, "", "halcyon: unrecognised option '--bogus'\nUsage: halcyon [OPTION]..."},
        {{"--no-setup", "--samples", "5"}, 2, "", "halcyon: invalid level '5' for '--samples'"},
        {{"--size"}, 2, "", "halcyon: option '--size' requires a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        ScopedWorkDir work;
        const Outcome o = runHalcyon(c.arguments);
        EXPECT_EQ(o.exitCode, c.exitCode);
        // rfind with position 0 succeeds only when the text begins with the expected part.
        EXPECT_EQ(o.out.rfind(c.out, 0), 0u) << o.out;
        EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
        // Every error exits with 2, and the whole usage text follows the message. That is shown by
        // the "--anisotropy N" line appearing in standard error.
        if (c.exitCode == 2) {
            EXPECT_NE(o.err.find("--anisotropy N"), std::string::npos) << "the whole usage follows";
        }
        // Each case runs in a fresh working directory, so a log.txt that cannot be found means the
        // program stopped before opening its log.
        EXPECT_NE(access("log.txt", F_OK), 0) << "nothing started";
    }
}
