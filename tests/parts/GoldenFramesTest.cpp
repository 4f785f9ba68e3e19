// The demo's pictures against the committed references in tests/golden/: every beat of
// tests/golden/beats.txt rendered by the harness in one run, each compared with its reference.
// The frames are deterministic (the whole run's first frame at or after the beat), so on the same
// driver they match to the bit; the limits leave room for another driver's rounding and
// filtering, not for a moved camera, a lost light or a wrong colour. A frame that fails is kept
// with a picture of where it differs in golden/ of the build directory.
#include "ImageWriter.h"
#include "rend/PNGLoader.h"
#include "support/Processes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const int frameWidth = 320, frameHeight = 180;

// Measured on llvmpipe against the same frames sampled with its cheaper texture filtering
// (GALLIVM_PERF=brilinear,rho_approx,no_quad_lod), a stand-in for another driver: at most 1.1
// levels of mean difference, 0.12 of bias in a channel and 0.24% of pixels off by more than 24.
// A camera turned by half a degree changes 2.8% of the pixels, lights 10% less green move the
// green channel by 0.8 to 2.5 levels in the lit frames.
constexpr double meanLimit = 2.0;      // levels, over every channel of every pixel
constexpr double biasLimit = 0.5;      // levels, the mean signed difference of one channel
constexpr int changeTolerance = 24;    // levels: a pixel beyond it in a channel has changed
constexpr double changedLimit = 0.01;  // the share of changed pixels

// The list's beats as written: one a line, "#" starts a comment.
std::vector<std::string> referenceBeats()
{
    std::vector<std::string> beats;
    std::ifstream list(KORVEX_GOLDEN_DIR "/beats.txt");
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string beat;
        if (words >> beat)
            beats.push_back(beat);
    }
    return beats;
}

// The harness's name for the frame of a beat (it reads the beat as a float, prints it with %g).
std::string frameName(const std::string& beat)
{
    char name[64];
    std::snprintf(name, sizeof(name), "beat-%g", static_cast<float>(std::atof(beat.c_str())));
    return name;
}

DecodedImage decodePNG(const std::string& path)
{
    DecodedImage image;
    PNGLoader loader;
    if (!loader.decode(path, image) || image.channels != 3)
        return DecodedImage();
    return image;
}

struct FrameDifference {
    double mean = 0.0;             // mean absolute difference
    double bias[3] = {0, 0, 0};    // mean of new minus reference, per channel
    double changed = 0.0;          // share of pixels off by more than changeTolerance
    // The reference dimmed to grey, red where the frame differs; top row first.
    std::vector<uint8_t> picture;

    bool passes() const
    {
        const double worst = std::max({std::fabs(bias[0]), std::fabs(bias[1]), std::fabs(bias[2])});
        return mean <= meanLimit && worst <= biasLimit && changed <= changedLimit;
    }
    std::string figures() const
    {
        char text[160];
        std::snprintf(text, sizeof(text), "mean %.3f, bias %+.2f %+.2f %+.2f, changed %.2f%%", mean,
                      bias[0], bias[1], bias[2], 100.0 * changed);
        return text;
    }
};

FrameDifference compare(const DecodedImage& reference, const DecodedImage& frame)
{
    FrameDifference d;
    const size_t pixels = size_t(reference.width) * size_t(reference.height);
    d.picture.resize(pixels * 3);
    long total = 0, signedTotal[3] = {0, 0, 0}, changed = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* r = &reference.pixels[i * 3];
        const uint8_t* f = &frame.pixels[i * 3];
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = int(f[c]) - int(r[c]);
            total += std::abs(delta);
            signedTotal[c] += delta;
            worst = std::max(worst, std::abs(delta));
        }
        changed += worst > changeTolerance;
        // The decoder keeps rows bottom-up; the writer takes them top-down.
        const size_t width = size_t(reference.width), x = i % width, y = i / width;
        uint8_t* out = &d.picture[((size_t(reference.height) - 1 - y) * width + x) * 3];
        const int grey = (r[0] + r[1] + r[2]) / 9;
        out[0] = uint8_t(std::min(255, grey + 4 * worst));
        out[1] = out[2] = uint8_t(grey);
    }
    d.mean = double(total) / double(pixels * 3);
    for (int c = 0; c < 3; ++c)
        d.bias[c] = double(signedTotal[c]) / double(pixels);
    d.changed = double(changed) / double(pixels);
    return d;
}

} // namespace

TEST(GoldenFramesTest, EveryReferenceBeatLooksAsCommitted)
{
    const std::vector<std::string> beats = referenceBeats();
    ASSERT_FALSE(beats.empty()) << "no beats in " KORVEX_GOLDEN_DIR "/beats.txt";
    // What a failure leaves behind, beside the build's data/.
    const fs::path kept = fs::path(HALCYON_DATA).parent_path() / "golden";
    fs::remove_all(kept);

    ScopedWorkDir work;
    ASSERT_EQ(symlink(HALCYON_DATA, "data"), 0);
    ASSERT_TRUE(fs::create_directory("frames"));
    std::vector<std::string> arguments = {"--size", std::to_string(frameWidth) + "x" +
                                          std::to_string(frameHeight), "frames", "frames"};
    arguments.insert(arguments.end(), beats.begin(), beats.end());
    ASSERT_EQ(exitCodeWithin(startProgram(HALCYON_HARNESS, arguments), 150), 0)
        << readFile("log.txt");

    for (const std::string& beat : beats) {
        const std::string name = frameName(beat);
        const std::string referencePath = KORVEX_GOLDEN_DIR "/" + name + ".png";
        const DecodedImage reference = decodePNG(referencePath);
        const DecodedImage frame = decodePNG("frames/" + name + ".png");
        ASSERT_EQ(frame.width, frameWidth) << "the harness wrote no frame of beat " << beat;
        if (reference.width != frameWidth || reference.height != frameHeight) {
            ADD_FAILURE() << "beat " << beat << ": no " << frameWidth << "x" << frameHeight
                          << " RGB reference " << referencePath << ": run scripts/update-golden";
            continue;
        }
        const FrameDifference d = compare(reference, frame);
        std::printf("beat %s: %s\n", beat.c_str(), d.figures().c_str());
        if (d.passes())
            continue;
        fs::create_directories(kept);
        const fs::path newFrame = kept / (name + ".png"), difference = kept / (name + "-diff.png");
        fs::copy_file("frames/" + name + ".png", newFrame, fs::copy_options::overwrite_existing);
        tools::writePNG(difference.string(), frameWidth, frameHeight, 3, d.picture.data());
        ADD_FAILURE() << "beat " << beat << " differs from " << referencePath << ": " << d.figures()
                      << " (limits: mean " << meanLimit << ", bias " << biasLimit << ", changed "
                      << 100.0 * changedLimit << "% beyond " << changeTolerance << " levels)\n"
                      << "  the new frame: " << newFrame.string() << "\n  where it differs: "
                      << difference.string() << "\n  a change meant to alter the pictures: run "
                      << "scripts/update-golden and commit the new references";
    }
}
