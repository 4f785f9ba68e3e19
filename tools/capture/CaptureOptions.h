// halcyon-capture's command line: the output file, frame rate (N or N/M), size, beat span, the
// encoder's quality and the codecs the file's container implies.
#pragma once

#include <string>
#include <vector>

namespace tools::capture {

struct CaptureOptions {
    std::string output;
    int64_t rateNumerator = 60, rateDenominator = 1; // frames a second, as a fraction
    int width = 1280, height = 720;
    float from = 0.0f;
    float to = -1.0f; // below 0: to the end of the demo
    int crf = 18;
    std::string videoCodec, audioCodec; // from the file name unless an option names the audio
    std::string extension;              // of the output, lower case, without the dot

    double framesPerSecond() const { return double(rateNumerator) / double(rateDenominator); }
};

// Answers an empty string on success, else what is wrong (naming the option or value). "help"
// is answered for --help.
std::string parseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions& options);

std::string captureUsage();

// The first sample (a stereo pair at `rate` a second) of frame `frame` at the options' frame
// rate, in integer arithmetic so that fractional rates stay exact over long captures.
int64_t firstSampleOfFrame(int64_t frame, const CaptureOptions& options, int64_t rate);

} // namespace tools::capture
