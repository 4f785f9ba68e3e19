// The command line: options, their values and the usage text.
#include "app/CommandLine.h"

#include <cstdlib>

namespace {

// A decimal integer, all of the text, within [low, high].
bool parseInteger(const std::string& text, int32_t low, int32_t high, int32_t& value)
{
    // Only digits pass, so signs and spaces fail ("-4" and " 4" are both refused). With at most
    // nine digits the largest value is 999999999, which strtol and int32_t both hold.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < low || parsed > high)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// One of the levels both the dialog's sliders and the options offer.
bool parseLevel(const std::string& text, int32_t& value)
{
    int32_t level = 0;
    // level & (level - 1) is zero only for powers of two. For example, 8 & 7 = 0 is accepted and 6
    // & 5 = 4 is refused, so the range 1 to 16 leaves exactly 1, 2, 4, 8 and 16.
    if (!parseInteger(text, 1, 16, level) || (level & (level - 1)) != 0)
        return false;
    value = level;
    return true;
}

bool parseSize(const std::string& text, int32_t& width, int32_t& height)
{
    // The split is at the first lowercase 'x'. "1280x720" gives 1280 and 720. "1x2x3" leaves
    // "2x3", which fails the digit check, and "1280X720" has no 'x' at all.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    int32_t w = 0, h = 0;
    if (!parseInteger(text.substr(0, x), 1, 16384, w) || !parseInteger(text.substr(x + 1), 1, 16384, h))
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    LaunchOptions& o = line.options;
    // The default here is true, unlike LaunchOptions' own default, so a real command line shows
    // the dialog unless --no-setup is given.
    o.showSetup = true;
    // Parsing stops at the first error, and the returned copy carries Error along with whatever
    // options were parsed before it.
    auto fail = [&line](const std::string& why) {
        line.action = CommandLine::Error;
        line.error = why;
        return line;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i], value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        // Only arguments starting with "--" split at '='. "-h=1" stays whole and ends up
        // unrecognised, while "--size=" yields an empty value that parseSize refuses.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        const bool takesValue = name == "--size" || name == "--samples" || name == "--anisotropy";
        if (takesValue && !hasValue) {
            if (i + 1 >= arguments.size())
                return fail("option '" + name + "' requires a value");
            // The next argument is taken whatever it looks like, so "--size --vsync" reads
            // "--vsync" as the size and fails as an invalid size.
            value = arguments[++i];
        } else if (!takesValue && hasValue) {
            return fail("option '" + name + "' takes no value");
        }

        if (name == "--no-setup")
            o.showSetup = false;
        else if (name == "--windowed" || name == "--fullscreen")
            o.fullscreen = name == "--fullscreen" ? 1 : 0;
        else if (name == "--vsync" || name == "--no-vsync")
            o.vsync = name == "--vsync" ? 1 : 0;
        else if (name == "--size") {
            if (!parseSize(value, o.width, o.height))
                return fail("invalid size '" + value + "' (WxH, for example 1280x720)");
        } else if (name == "--samples" || name == "--anisotropy") {
            if (!parseLevel(value, name == "--samples" ? o.samples : o.anisotropy))
                return fail("invalid level '" + value + "' for '" + name + "' (1, 2, 4, 8 or 16)");
        } else if (name == "--help" || name == "-h") {
            // Help wins in either order: "--version --help" overwrites Version here, and "--help
            // --version" keeps Help through the check below.
            line.action = CommandLine::Help;
        } else if (name == "--version") {
            if (line.action != CommandLine::Help)
                line.action = CommandLine::Version;
        } else if (name.rfind("-", 0) == 0) {
            return fail("unrecognised option '" + name + "'");
        } else {
            return fail("unexpected argument '" + name + "'");
        }
    }
    return line;
}

std::string usageText(const std::string& program)
{
    return "Usage: " + program + " [OPTION]...\n"
           "Plays Halcyon, a real-time demo by Orlem / Zarnith. Without --no-setup a dialog\n"
           "offers the resolution and the other settings first.\n"
           "\n"
           "  --no-setup          start at once with the presets and the options given\n"
           "  --windowed          start in a window\n"
           "  --fullscreen        start in full screen\n"
           "  --size WxH          the resolution, for example 1280x720\n"
           "  --vsync             wait for the display's vertical sync\n"
           "  --no-vsync          do not wait for it\n"
           "  --samples N         multisampling: 1, 2, 4, 8 or 16 samples a pixel\n"
           "  --anisotropy N      anisotropic texture filtering: 1, 2, 4, 8 or 16\n"
           "  -h, --help          show this text and exit\n"
           "      --version       show the version and exit\n"
           "\n"
           "Escape ends the demo. The log is written to log.txt in the working directory.\n";
}

std::string versionText()
{
    return "halcyon 1.0 (Korvex engine)\n";
}
