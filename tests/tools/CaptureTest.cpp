// halcyon-capture: its options, a span captured and read back with ffprobe and ffmpeg (the frame
// count, the durations, the audio sample for sample, the same frames twice), its errors, and a
// capture stopped with Ctrl-C.
#include "CaptureOptions.h"
#include "runtime/Song.h"
#include "support/Processes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

using tools::capture::CaptureOptions;
using tools::capture::firstSampleOfFrame;
using tools::capture::parseCaptureOptions;

// Each case is parsed into fresh options. An accepted case must give an empty error, and a
// rejected one must give an error that holds the expected text.
TEST(CaptureTest, OptionsAndTheirErrors)
{
    const struct {
        std::vector<std::string> arguments;
        // Matched with find, so it only has to appear somewhere in the message. Because find of an
        // empty text returns 0, the second check below always passes for accepted cases, and only
        // the first check tells them apart.
        const char* error; // a part of it; empty: accepted
    } cases[] = {
        {{"out.mp4"}, ""},
        {{"out.MKV", "--fps", "60000/1001", "--size=320x180", "--from", "60", "--to", "70.5", "--crf", "0"}, ""},
        {{"out.webm", "--audio-codec", "flac"}, ""},
        {{}, "no output file"},
        {{"a.mp4", "b.mp4"}, "more than one output file"},
        {{"out.avi"}, "no container for 'out.avi'"},
        {{"dir.v2/out"}, "no container"},
        {{"out.mp4", "--fps", "0"}, "invalid frame rate '0'"},
        {{"out.mp4", "--fps", "30/0"}, "invalid frame rate"},
        {{"out.mp4", "--fps", "2000"}, "invalid frame rate"},
        {{"out.mp4", "--fps", "29.97"}, "invalid frame rate"},
        {{"out.mp4", "--size", "321x180"}, "even sizes"},
        {{"out.mp4", "--size", "1280"}, "invalid size"},
        {{"out.mp4", "--from", "-1"}, "invalid beat '-1'"},
        {{"out.mp4", "--from", "nan"}, "invalid beat"},
        {{"out.mp4", "--from", "70", "--to", "60"}, "the span is empty"},
        {{"out.mp4", "--crf", "52"}, "invalid quality"},
        {{"out.mp4", "--audio-codec", "a b"}, "invalid audio codec"},
        {{"out.mp4", "--crf"}, "requires a value"},
        {{"out.mp4", "--speed", "2"}, "unrecognised option '--speed'"},
        {{"--help"}, "help"},
    };
    for (const auto& c : cases) {
        // The trace names the case by its last argument, which is usually the offending value, or
        // by "nothing" for the empty argument list.
        SCOPED_TRACE(c.arguments.empty() ? "nothing" : c.arguments.back());
        CaptureOptions o;
        const std::string error = parseCaptureOptions(c.arguments, o);
        EXPECT_EQ(error.empty(), *c.error == '\0') << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    CaptureOptions o;
    // The extension comes back lower-cased, and an mkv output without --audio-codec is given flac,
    // as the next checks show.
    ASSERT_EQ(parseCaptureOptions({"out.MKV", "--fps", "60000/1001", "--size=320x180", "--from", "60"}, o), "");
    EXPECT_EQ(o.extension, "mkv");
    EXPECT_EQ(o.audioCodec, "flac");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 180);
    EXPECT_FLOAT_EQ(o.from, 60.0f);
    // A fractional rate stays exact: 60000 frames at 60000/1001 are 1001 s of samples.
    EXPECT_EQ(firstSampleOfFrame(60000, o, 44100), 1001 * 44100);
    // Frame 1 at 60000/1001 frames a second starts at 44100 × 1001 / 60000 samples.
    EXPECT_EQ(firstSampleOfFrame(1, o, 44100), 736); // 735.735 rounded
    CaptureOptions plain;
    ASSERT_EQ(parseCaptureOptions({"out.mp4"}, plain), "");
    EXPECT_EQ(plain.videoCodec, "libx264");
    EXPECT_EQ(plain.audioCodec, "aac");
}

namespace {

// Everything one run of the tool left behind. A value of -1 means the tool was not waited for or
// its summary line was not found.
struct Capture {
    int exitCode = -1;
    std::string err;
    int64_t frames = -1, first = -1; // from its first line
};

// Starts the tool, waits up to the given seconds for its exit code, then reads its standard error.
Capture capture(const std::vector<std::string>& arguments, double seconds = 240)
{
    Capture c;
    c.exitCode = exitCodeWithin(startProgram(CAPTURE_TOOL, arguments, "out.txt", "err.txt"), seconds);
    c.err = readFile("err.txt");
    // Error messages also begin with this prefix. On them sscanf stops at the first non-digit, so
    // frames and first keep -1.
    const size_t line = c.err.find("halcyon-capture: ");
    if (line != std::string::npos)
        std::sscanf(c.err.c_str() + line, "halcyon-capture: %" SCNd64 " frames from frame %" SCNd64, &c.frames,
                    &c.first);
    return c;
}

// The standard output of a shell command.
std::string run(const std::string& command)
{
    std::string out;
    // If popen fails the result is empty. The loop reads until fread returns 0, at end of output
    // or on an error.
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// -count_frames makes ffprobe decode the stream so that nb_read_frames is filled, and csv=p=0
// prints the bare value. Empty output therefore reads as 0 through atof.
double probe(const std::string& file, const char* stream, const char* entry)
{
    return std::atof(run(std::string("ffprobe -v error -count_frames -select_streams ") + stream +
                         " -show_entries stream=" + entry + " -of csv=p=0 " + file)
                         .c_str());
}

// Files in the working directory whose names hold the text.
std::vector<std::string> filesWith(const std::string& text)
{
    // Names are matched by substring, so "." and ".." are listed too whenever the text is a dot.
    std::vector<std::string> found;
    if (DIR* dir = opendir(".")) {
        while (dirent* e = readdir(dir))
            if (std::strstr(e->d_name, text.c_str()))
                found.push_back(e->d_name);
        closedir(dir);
    }
    return found;
}

} // namespace

TEST(CaptureTest, ASpanHasItsFramesItsSamplesAndTheSameFramesTwice)
{
    ScopedWorkDir work;
    // The tool and Song::create below both look for data/ relative to the working directory.
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);
    const std::vector<std::string> span = {"--fps", "30", "--size", "160x90", "--from", "60", "--to", "70"};
    // Builds the argument list with the output file first, followed by the shared span.
    auto with = [&](const char* file) {
        std::vector<std::string> a = {file};
        a.insert(a.end(), span.begin(), span.end());
        return a;
    };

    // MP4 with H.264 and AAC: the frame count, and both streams as long as the frames.
    const Capture mp4 = capture(with("span.mp4"));
    ASSERT_EQ(mp4.exitCode, 0) << mp4.err;
    EXPECT_NE(mp4.err.find("frame " + std::to_string(mp4.frames) + " of " + std::to_string(mp4.frames)),
              std::string::npos) << "the progress line reaches the end: " << mp4.err;
    ASSERT_GT(mp4.frames, 100); // 10 beats at about 2 a second
    EXPECT_EQ(probe("span.mp4", "v:0", "nb_read_frames"), double(mp4.frames));
    const double expected = double(mp4.frames) / 30.0;
    // The video stream must last exactly its frame count over 30 fps, to within a millisecond.
    EXPECT_NEAR(probe("span.mp4", "v:0", "duration"), expected, 1e-3);
    // The audio may differ by up to one frame's length, since it is encoded in blocks.
    EXPECT_NEAR(probe("span.mp4", "a:0", "duration"), expected, 1.0 / 30.0);
    // ffprobe prints one codec name per line, in stream order.
    EXPECT_EQ(run("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 span.mp4"), "h264\naac\n");

    // Matroska with FLAC, twice: the decoded audio is the song's samples for exactly the frames
    // written, and the decoded frames are the same both times.
    const Capture one = capture(with("one.mkv"));
    const Capture two = capture(with("two.mkv"));
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(one.frames, mp4.frames);
    // grep drops framemd5's header lines, which begin with '#', leaving one line per decoded
    // frame.
    const std::string frames = " -map 0:v -f framemd5 - 2>/dev/null | grep -v '^#'";
    const std::string hashes = run("ffmpeg -v error -i one.mkv" + frames);
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), mp4.frames);
    EXPECT_EQ(hashes, run("ffmpeg -v error -i two.mkv" + frames));

    // The audio is decoded to raw 16-bit little-endian PCM. "&& echo ok" prints ok only when
    // ffmpeg exits with 0.
    ASSERT_EQ(run("ffmpeg -v error -i one.mkv -map 0:a -f s16le -acodec pcm_s16le audio.raw && echo ok"), "ok\n");
    const std::string decoded = readFile("audio.raw");
    const Ref<Song> song = Song::create("data/music/halcyon.ogg", nullptr);
    ASSERT_TRUE(song);
    CaptureOptions rate;
    rate.rateNumerator = 30;
    // The samples that belong to the frames [first, first + frames) at 30 fps, set through
    // rateNumerator.
    const int64_t s0 = firstSampleOfFrame(one.first, rate, Song::sampleRate);
    const int64_t s1 = firstSampleOfFrame(one.first + one.frames, rate, Song::sampleRate);
    // 4 bytes per sample frame: two channels of 16 bits each.
    ASSERT_EQ(int64_t(decoded.size()), (s1 - s0) * 4);
    // The song's samples are interleaved, two values per sample frame, hence the offset s0 * 2.
    EXPECT_EQ(std::memcmp(decoded.data(), song->samples().data() + s0 * 2, decoded.size()), 0);
    // No temporary .partial file may be left after a successful capture.
    EXPECT_TRUE(filesWith(".partial").empty());
}

TEST(CaptureTest, ErrorsSayWhatIsWrongAndLeaveNothingUnderTheTargetName)
{
    ScopedWorkDir work;
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);
    // Kept so that PATH can be put back after each case.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* pathVariable; // null: unchanged
        int exitCode;
        const char* message;
    } cases[] = {
        {"bad option", {"x.mp4", "--fps", "abc"}, nullptr, 2, "halcyon-capture: invalid frame rate 'abc'"},
        {"no ffmpeg", {"x.mp4"}, "/nonexistent", 1, "halcyon-capture: ffmpeg is not on PATH"},
        {"no such folder", {"missing/x.mp4"}, nullptr, 1, "halcyon-capture: cannot write missing/x.mp4"},
        {"ffmpeg refuses", {"x.mp4", "--audio-codec", "nosuchcodec", "--size", "64x36", "--from", "60", "--to", "60.5"},
         nullptr, 1, "ffmpeg failed to join the video and the audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the "no ffmpeg" case overrides PATH, and a directory that does not exist hides
        // ffmpeg from the tool.
        if (c.pathVariable)
            setenv("PATH", c.pathVariable, 1);
        const Capture r = capture(c.arguments);
        // Restored straight after the run, so later cases and tests see the original PATH.
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // No case may leave the target in the working directory. In the "no such folder" case this
        // checks the top level.
        EXPECT_NE(access("x.mp4", F_OK), 0);
        EXPECT_TRUE(filesWith(".partial").empty());
    }
}

TEST(CaptureTest, CtrlCEndsItWithAPlayableFileOfWhatWasRendered)
{
    ScopedWorkDir work;
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);
    const pid_t child = startProgram(CAPTURE_TOOL, {"cut.mp4", "--fps", "30", "--size", "160x90", "--from", "60"},
                                     "out.txt", "err.txt");
    // Waits up to 120 s for progress output, so the interrupt arrives after rendering has begun.
    // "frame 1" also matches later counts such as "frame 12".
    const bool rendering = waitFor([] { return readFile("err.txt").find("frame 1") != std::string::npos; }, 120);
    // Sent even if the wait timed out, so the child is stopped before the assertion below ends the
    // test.
    kill(child, SIGINT);
    const int exitCode = exitCodeWithin(child, 120);
    const std::string err = readFile("err.txt");
    ASSERT_TRUE(rendering) << err;
    // 130 is 128 plus SIGINT's number, 2, the shell's convention for death by Ctrl-C.
    EXPECT_EQ(exitCode, 130) << err;
    int64_t frames = -1;
    const size_t line = err.find("interrupted; wrote");
    ASSERT_NE(line, std::string::npos) << err;
    // The count follows the ": " after "interrupted; wrote". If that is not found, frames stays -1
    // and the next check fails.
    std::sscanf(err.c_str() + err.find(": ", line) + 2, "%" SCNd64 " frames", &frames);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(probe("cut.mp4", "v:0", "nb_read_frames"), double(frames));
    // The truncated file's audio must still cover the frames written, to within one frame.
    EXPECT_NEAR(probe("cut.mp4", "a:0", "duration"), double(frames) / 30.0, 1.0 / 30.0);
}
