// halcyon-capture's options.
#include "CaptureOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tools::capture {

namespace {

// Accepts only unsigned decimal digits, so "-5", "+5", " 5" and "" all fail while "007" gives 7;
// the 12-digit cap keeps strtoll far from overflow, and `value` is written only on success.
bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool parseBeat(const std::string& text, float& beat)
{
    // strtod skips leading blanks and reads forms such as "1e2" (100) or "0x10" (16); `end` must
    // then sit at the terminator, so trailing text like "4b" is rejected.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The empty check is needed because strtod on "" leaves `end` at the terminator and returns 0,
    // which would otherwise pass; isfinite rejects "nan" and "inf".
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > 100000.0)
        return false;
    beat = static_cast<float>(value);
    return true;
}

// The codecs each container takes by default: H.264 and AAC where players expect them, a
// lossless FLAC track in Matroska, VP9 and Opus in WebM.
bool defaultCodecs(const std::string& extension, std::string& video, std::string& audio)
{
    // The caller lower-cases the extension first; on an unknown one `video` and `audio` are left
    // untouched and false is returned.
    if (extension == "mp4" || extension == "m4v" || extension == "mov") {
        video = "libx264";
        audio = "aac";
    } else if (extension == "mkv") {
        video = "libx264";
        audio = "flac";
    } else if (extension == "webm") {
        video = "libvpx-vp9";
        audio = "libopus";
    } else {
        return false;
    }
    return true;
}

} // namespace

std::string parseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions& o)
{
    std::string audioCodec;
    // Arguments are read left to right and the first problem ends the parse, so "--crf 99 --help"
    // reports the bad quality rather than answering "help".
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i], value;
        if (name == "--help" || name == "-h")
            return "help";
        // Any argument not starting with '-' is the output file; a lone "-" counts as an option
        // and ends as unrecognised.
        if (name.rfind("-", 0) != 0) {
            if (!o.output.empty())
                return "more than one output file: '" + o.output + "' and '" + name + "'";
            o.output = name;
            continue;
        }
        // "--size=1280x720" splits at the first '=', so anything after a second '=' stays in the
        // value.
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value even if it starts with '-': "--crf --fps"
            // gives "--fps" to --crf, which then fails as a quality.
            value = arguments[++i];
        } else {
            return "option '" + name + "' requires a value";
        }
        int64_t a = 0, b = 0;
        if (name == "--fps") {
            // "60000/1001" gives 60000 over 1001 (about 59.94 a second), and "30" gives 30 over 1;
            // the fraction is kept unreduced, and "60/" fails because its bottom is empty.
            const size_t slash = value.find('/');
            const std::string top = value.substr(0, slash);
            const std::string bottom = slash == std::string::npos ? "1" : value.substr(slash + 1);
            if (!parseInteger(top, 1, 1000000, a) || !parseInteger(bottom, 1, 1000000, b)
                || double(a) / double(b) > 1000.0 || double(a) / double(b) < 1.0)
                return "invalid frame rate '" + value + "' (N or N/M, 1 to 1000 a second)";
            o.rateNumerator = a;
            o.rateDenominator = b;
        } else if (name == "--size") {
            // Only a lower-case 'x' separates the two sides, so "1280X720" is rejected.
            const size_t x = value.find('x');
            if (x == std::string::npos || !parseInteger(value.substr(0, x), 16, 8192, a)
                || !parseInteger(value.substr(x + 1), 16, 8192, b))
                return "invalid size '" + value + "' (WxH, 16 to 8192 each)";
            // Even sides only: 1280x720 passes, 1279x720 fails.
            if (a % 2 || b % 2)
                return "invalid size '" + value + "': the video's colour planes need even sizes";
            o.width = int(a);
            o.height = int(b);
        } else if (name == "--from") {
            if (!parseBeat(value, o.from))
                return "invalid beat '" + value + "' for '--from'";
        } else if (name == "--to") {
            if (!parseBeat(value, o.to))
                return "invalid beat '" + value + "' for '--to'";
        } else if (name == "--crf") {
            if (!parseInteger(value, 0, 51, a))
                return "invalid quality '" + value + "' for '--crf' (0 to 51, lower is better)";
            o.crf = int(a);
        } else if (name == "--audio-codec") {
            // The name is kept aside and applied only after the container's defaults, which would
            // otherwise overwrite it.
            if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
                return "invalid audio codec '" + value + "'";
            audioCodec = value;
        } else {
            return "unrecognised option '" + name + "'";
        }
    }
    if (o.output.empty())
        return "no output file";
    // A negative `to` means the demo's end and skips this check; "--from 8 --to 8" is rejected as
    // empty.
    if (o.to >= 0.0f && o.to <= o.from)
        return "the span is empty: '--to' must come after '--from'";
    const size_t dot = o.output.rfind('.');
    const size_t slash = o.output.rfind('/');
    // A dot before the last slash belongs to a directory: "out.d/clip" gives no extension and
    // fails below, while "clip.MP4" gives "MP4", lower-cased next to "mp4".
    o.extension = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : o.output.substr(dot + 1);
    std::transform(o.extension.begin(), o.extension.end(), o.extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The video codec always comes from the container; only the audio codec can be replaced.
    if (!defaultCodecs(o.extension, o.videoCodec, o.audioCodec))
        return "no container for '" + o.output + "' (name it .mp4, .mov, .mkv or .webm)";
    if (!audioCodec.empty())
        o.audioCodec = audioCodec;
    return "";
}

std::string captureUsage()
{
    return "Usage: halcyon-capture OUT [--fps N or N/M] [--size WxH] [--from BEAT] [--to BEAT]\n"
           "                       [--crf N] [--audio-codec NAME]\n"
           "Renders Halcyon off-screen, frame i at exactly i / fps seconds after the span's start,\n"
           "and encodes the frames with the song's samples for the same span through ffmpeg.\n"
           "The container follows OUT's name: .mp4 and .mov (H.264, AAC), .mkv (H.264, FLAC: the\n"
           "audio lossless), .webm (VP9, Opus).\n"
           "\n"
           "  --fps N, --fps N/M   frame rate (default 60; 60000/1001 works)\n"
           "  --size WxH           frame size, even numbers (default 1280x720)\n"
           "  --from BEAT          first beat (default 0); the state a whole run has there is\n"
           "                       brought along\n"
           "  --to BEAT            the span ends before this beat (default: the demo's end)\n"
           "  --crf N              video quality, 0 to 51, lower is better (default 18)\n"
           "  --audio-codec NAME   an ffmpeg audio encoder instead of the container's default\n"
           "\n"
           "Run it where data/ lies (or beside it). Ctrl-C stops it with a playable file of what was\n"
           "rendered. The file appears under its name only when it is complete.\n";
}

int64_t firstSampleOfFrame(int64_t frame, const CaptureOptions& o, int64_t rate)
{
    // frame × den / num seconds × rate, rounded to the nearest sample
    const __int128 scaled = static_cast<__int128>(frame) * o.rateDenominator * rate;
    // Adding the numerator before dividing by twice it rounds halves up. At 60000/1001 fps and
    // 48000 a second, frame 1 gives 1 × 1001 × 48000 = 48048000, then (96096000 + 60000) / 120000
    // = 801, the nearest sample to 800.8; 128 bits keep frame × denominator × rate from
    // overflowing.
    return static_cast<int64_t>((2 * scaled + o.rateNumerator) / (2 * static_cast<__int128>(o.rateNumerator)));
}

} // namespace tools::capture
