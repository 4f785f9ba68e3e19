// halcyon-capture: the demo rendered off-screen at a fixed frame rate and encoded with its music
// by ffmpeg, so a machine without a GPU or a display still gets the whole demo as a video.
// Frame i of a span shows beat (first + i) of the fixed-step run, first being the run's first
// frame at or after --from; the parts are caught up to it, so the frame shows what a whole run
// shows there. The audio is the song's samples for exactly the frames written.
//
// Exit code: 0 with the file written, 1 on failure (nothing left under the target name), 2 on
// bad options, 130 when interrupted (the file then holds what was rendered).
#include "CaptureOptions.h"
#include "Encoder.h"
#include "ReviewWindow.h"

#include "app/MessageBox.h"
#include "parts/Halcyon.h"

#include <GL/glew.h>

#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace tools::capture;

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

void recordBox(const char* text)
{
    std::fprintf(stderr, "halcyon-capture: %s (see log.txt)\n", text);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string clockText(double seconds)
{
    const long s = seconds > 0.0 ? long(seconds + 0.5) : 0;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof(text), "%ld:%02ld", s / 60, s % 60);
    return text;
}

// The files a capture works on before the result takes the target's name, all hidden beside it.
struct WorkFiles {
    std::string video, audio, result, log;

    explicit WorkFiles(const CaptureOptions& o)
    {
        const size_t slash = o.output.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : o.output.substr(0, slash + 1);
        const std::string name = o.output.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string base = dir + "." + name + ".partial-" + std::to_string(getpid());
        video = base + ".video.mkv";
        audio = base + ".audio.wav";
        result = base + "." + o.extension;
        log = base + ".ffmpeg.log";
    }
    void remove() const
    {
        for (const std::string* path : {&video, &audio, &result, &log})
            unlink(path->c_str());
    }
};

// Prints the end of ffmpeg's own messages.
void showEncoderLog(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return;
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    if (text.size() > 2000)
        text = "..." + text.substr(text.size() - 2000);
    std::fprintf(stderr, "%s%s", text.c_str(), text.empty() || text.back() == '\n' ? "" : "\n");
}

class CaptureDemo : public Halcyon {
public:
    CaptureDemo(const CaptureOptions& options, const std::string& ffmpeg, const WorkFiles& files)
        : options(options), ffmpeg(ffmpeg), files(files)
    {
    }

    bool setup() override
    {
        Halcyon::setup();
        tools::useReviewWindow(settings, options.width, options.height);
        settings.samples = 1;
        // Every frame is drawn at its own time, so nothing needs warming up before the music.
        warmUp = false;
        return true;
    }

    bool onInitiate() override
    {
        // Off-screen: the frames are read from the back buffer, never shown.
        SDL_HideWindow(window);
        if (!Halcyon::onInitiate())
            return false;
        grid = frameGrid(options.framesPerSecond());
        float end = options.to;
        if (end < 0.0f)
            for (const PartEntry& entry : getParts().entries())
                end = std::max(end, entry.end);
        first = options.from > 0.0f ? grid.firstAtOrAfter(options.from) : 0;
        count = std::max<int64_t>(0, grid.firstAtOrAfter(end) - first);
        if (first > 0)
            parts.catchUpParts(device.get(), grid, first);
        pixels.resize(size_t(windowWidth) * size_t(windowHeight) * 3);

        char size[32], rate[48], crf[8];
        std::snprintf(size, sizeof(size), "%dx%d", windowWidth, windowHeight);
        std::snprintf(rate, sizeof(rate), "%" PRId64 "/%" PRId64, options.rateNumerator, options.rateDenominator);
        std::snprintf(crf, sizeof(crf), "%d", options.crf);
        std::vector<std::string> command = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                            "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size,
                                            "-framerate", rate, "-i", "pipe:0", "-vf", "vflip",
                                            "-c:v", options.videoCodec, "-crf", crf};
        if (options.videoCodec == "libvpx-vp9")
            command.insert(command.end(), {"-b:v", "0", "-row-mt", "1"});
        else
            command.insert(command.end(), {"-preset", "medium"});
        command.insert(command.end(), {"-pix_fmt", "yuv420p", files.video});
        if (!encoder.start(command, files.log)) {
            std::fprintf(stderr, "halcyon-capture: cannot start %s\n", ffmpeg.c_str());
            encoderFailed = true;
            return false;
        }
        std::fprintf(stderr, "halcyon-capture: %" PRId64 " frames from frame %" PRId64 " of %dx%d at %s a second, "
                     "beats %g to %g\n", count, first, windowWidth, windowHeight, rate, double(grid.beat(first)),
                     double(end));
        started = std::chrono::steady_clock::now();
        return true;
    }

    void onUpdate() override
    {
        if (done >= count || interrupted || encoderFailed) {
            quit();
            return;
        }
        drawFrame(grid.beat(first + done), static_cast<float>(grid.seconds));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        if (!encoder.write(pixels.data(), pixels.size())) {
            encoderFailed = true;
            quit();
            return;
        }
        ++done;
        showProgress(done == count);
    }

    void onTerminate() override
    {
        // The song goes with the parts: take the span's samples first.
        if (song) {
            const std::vector<int16_t>& pcm = song->samples();
            const int64_t s0 = firstSampleOfFrame(first, options, Song::sampleRate);
            const int64_t s1 = firstSampleOfFrame(first + done, options, Song::sampleRate);
            audio.assign(size_t(s1 - s0) * 2, 0); // silence past the song's end
            const int64_t have = int64_t(pcm.size() / 2);
            for (int64_t s = s0; s < s1 && s < have; ++s) {
                audio[size_t(s - s0) * 2] = pcm[size_t(s) * 2];
                audio[size_t(s - s0) * 2 + 1] = pcm[size_t(s) * 2 + 1];
            }
        }
        Halcyon::onTerminate();
    }

    CaptureOptions options;
    std::string ffmpeg;
    WorkFiles files;
    FramePipe encoder;
    bool encoderFailed = false;
    int64_t first = 0, count = 0, done = 0;
    std::vector<int16_t> audio;

private:
    void showProgress(bool last)
    {
        const double elapsed = secondsSince(started);
        if (!last && elapsed - lastProgress < (isatty(STDERR_FILENO) ? 0.5 : 5.0))
            return;
        lastProgress = elapsed;
        const double rate = double(done) / std::max(elapsed, 1e-6);
        std::fprintf(stderr, "%shalcyon-capture: frame %" PRId64 " of %" PRId64 " (%.1f%%), %.2f frames/s, %s left%s",
                     isatty(STDERR_FILENO) ? "\r" : "", done, count, 100.0 * double(done) / double(count), rate,
                     clockText(double(count - done) / std::max(rate, 1e-6)).c_str(),
                     isatty(STDERR_FILENO) && !last ? "   " : "\n");
    }

    FrameGrid grid;
    std::vector<uint8_t> pixels;
    std::chrono::steady_clock::time_point started;
    double lastProgress = -1.0;
};

int fail(const WorkFiles& files, const char* why)
{
    std::fprintf(stderr, "halcyon-capture: %s\n", why);
    files.remove();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    const std::string problem = parseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    if (problem == "help") {
        std::fputs(captureUsage().c_str(), stdout);
        return 0;
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "halcyon-capture: %s\n%s", problem.c_str(), captureUsage().c_str());
        return 2;
    }
    const std::string ffmpeg = findOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        std::fprintf(stderr, "halcyon-capture: ffmpeg is not on PATH (Debian package ffmpeg); nothing written\n");
        return 1;
    }
    // The content is read from data/ in the working directory: where there is none, from the
    // one beside this program (the build directory), with the target named from here first.
    if (access("data/demo.xml", R_OK) != 0) {
        char exe[4096], here[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0 && getcwd(here, sizeof(here))) {
            std::string dir(exe, size_t(n));
            dir.resize(dir.rfind('/') + 1);
            if (options.output[0] != '/')
                options.output = std::string(here) + "/" + options.output;
            if (chdir(dir.c_str()) != 0)
                std::fprintf(stderr, "halcyon-capture: cannot enter %s\n", dir.c_str());
        }
    }
    const WorkFiles files(options);
    // Can the target's folder take our files? Asked before minutes of loading, not after.
    const int probe = open(files.result.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (probe < 0) {
        std::fprintf(stderr, "halcyon-capture: cannot write %s: %s\n", options.output.c_str(), std::strerror(errno));
        return 1;
    }
    close(probe);

    // Nothing is played: the song is only read. A machine without sound still captures.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Ctrl-C ends the rendering, not the program: what was rendered still becomes the file.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND; // a second Ctrl-C ends it at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    setMessageBoxHandler(recordBox);
    const auto start = std::chrono::steady_clock::now();
    CaptureDemo* demo = new CaptureDemo(options, ffmpeg, files);
    const bool ran = demo->run();
    const int64_t frames = demo->done;
    const bool encoderFailed = demo->encoderFailed;
    const bool videoWritten = demo->encoder.finish() && !encoderFailed;
    const std::vector<int16_t> audio = std::move(demo->audio);
    const double fps = options.framesPerSecond();
    delete demo;

    if (!ran)
        return fail(files, "the demo did not start (see log.txt)");
    if (!videoWritten) {
        showEncoderLog(files.log);
        return fail(files, "ffmpeg failed to encode the frames (its messages above)");
    }
    if (frames == 0)
        return fail(files, "no frame was rendered; nothing written");
    if (!writeWav(files.audio, audio.data(), audio.size() / 2, Song::sampleRate))
        return fail(files, "cannot write the audio beside the target");

    std::vector<std::string> mux = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                    "-i", files.video, "-i", files.audio, "-map", "0:v:0", "-map", "1:a:0",
                                    "-c:v", "copy", "-c:a", options.audioCodec};
    if (options.audioCodec == "aac" || options.audioCodec == "libopus")
        mux.insert(mux.end(), {"-b:a", "192k"});
    if (options.extension == "mp4" || options.extension == "m4v" || options.extension == "mov")
        mux.insert(mux.end(), {"-movflags", "+faststart"});
    mux.push_back(files.result);
    if (!runToEnd(mux, files.log)) {
        showEncoderLog(files.log);
        return fail(files, "ffmpeg failed to join the video and the audio (its messages above)");
    }
    if (std::rename(files.result.c_str(), options.output.c_str()) != 0) {
        const std::string why = std::string("cannot name the file ") + options.output + ": " + std::strerror(errno);
        return fail(files, why.c_str());
    }
    unlink(files.video.c_str());
    unlink(files.audio.c_str());
    unlink(files.log.c_str());
    std::fprintf(stderr, "halcyon-capture: %s %s: %" PRId64 " frames, %.3f s, in %s\n",
                 interrupted ? "interrupted; wrote" : "wrote", options.output.c_str(), frames,
                 double(frames) / fps, clockText(secondsSince(start)).c_str());
    return interrupted ? 130 : 0;
}
