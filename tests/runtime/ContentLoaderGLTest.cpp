// The demo description loader on a real context: every failure line from a small broken file,
// the song attributes, the stage switches, the section passes and progress, and a complete file
// filling all four registries with what it describes.
#include "runtime/ContentFixtures.h"
#include "runtime/DescriptionFixtures.h"
#include "runtime/ContentLoader.h"
#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/RenderBuffer.h"
#include "rend/Texture2D.h"
#include "rend/TextureCube.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// These sizes divide evenly by the expressions under test: screen/2 gives 32 and screen/4 gives
// 12.
const int screenWidth = 64;
const int screenHeight = 48;

class ContentLoaderGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion failure in SetUp ends the test before its body, so no case runs without a
        // context.
        ASSERT_TRUE(gl.ok()) << "needs a display with OpenGL (make test starts Xvfb)";
        writeContentFixtures();
        context.screenWidth = screenWidth;
        context.screenHeight = screenHeight;
    }
    // The registries are global, so they are emptied after each test. Tests with several cases
    // also clear them between cases so that a name filed earlier cannot change a later case.
    void TearDown() override { clearRegistries(); }

    // Writes the description (placeholders "{max}", "{max+1}" and "{rbmax}" become the driver's
    // texture and render buffer limits) and loads it.
    bool load(std::string xml, SongSettings& song)
    {
        // The limits come from the live context. "{max+1}" becomes one past the texture limit, and
        // each placeholder is replaced until none remains. "{max}" cannot match inside "{max+1}"
        // because of its closing brace.
        GLint maxTexture = 0, maxRenderBuffer = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderBuffer);
        const std::pair<std::string, int> limits[] = {
            {"{max}", maxTexture}, {"{max+1}", maxTexture + 1}, {"{rbmax}", maxRenderBuffer}};
        for (const auto& limit : limits)
            for (size_t at; (at = xml.find(limit.first)) != std::string::npos;)
                xml.replace(at, limit.first.size(), std::to_string(limit.second));
        std::ofstream("data/demo.xml", std::ios::binary) << xml;
        return loadContentFromXML("data/demo.xml", context, song);
    }
    bool load(const std::string& xml)
    {
        SongSettings song;
        // The song record is discarded by callers that only check the result.
        return load(xml, song);
    }

    // The last count lines inside the last "content" section, without indentation.
    std::vector<std::string> lastContentLines(size_t count) const
    {
        // The log is scanned backwards for the "[content]" line, and the count lines just before
        // it are returned. For example, with lines a, b, [content], x and count 2, the result is
        // a, b. With fewer lines the result is shorter, and without the marker it is empty.
        std::vector<std::string> lines = gl.logLines();
        for (std::string& line : lines)
            line.erase(0, std::min(line.find_first_not_of('\t'), line.size()));
        size_t close = lines.size();
        while (close > 0 && lines[close - 1] != "[content]")
            --close;
        if (close == 0)
            return {};
        --close;
        const size_t first = close >= count ? close - count : 0;
        return std::vector<std::string>(lines.begin() + first, lines.begin() + close);
    }

    // findLine returns a negative index when the exact line is absent.
    bool logHas(const std::string& line) const { return findLine(gl.logLines(), line) >= 0; }

    GLTestContext gl;
    ContentContext context;
};

bool onLlvmpipe()
{
    // Cases marked llvmpipeOnly are skipped unless the renderer string contains "llvmpipe".
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && std::string(renderer).find("llvmpipe") != std::string::npos;
}

TEST_F(ContentLoaderGLTest, EveryFailureLogsItsLineAndClosesTheSection)
{
    const bool llvmpipe = onLlvmpipe();
    for (const DescriptionFailure& c : descriptionFailures()) {
        SCOPED_TRACE(c.name);
        if (c.llvmpipeOnly && !llvmpipe)
            continue;
        // Clearing per case keeps names filed by an earlier case out of this one.
        clearRegistries();
        EXPECT_FALSE(load(c.xml));
        // Depth 0 shows the loader closed its log section on failure as well.
        EXPECT_EQ(Log::instance()->getDepth(), 0) << "the content section is closed";
        std::vector<std::string> logged = lastContentLines(c.lines.size());
        for (size_t i = 0; i < logged.size() && i < c.lines.size(); ++i) {
            const std::string& expected = c.lines[i];
            // An expected line ending in '*' is a prefix pattern. When the logged line starts with
            // the text before the star, it is replaced by the expected line so the exact
            // comparison passes. For example, "abc*" accepts "abcdef".
            if (!expected.empty() && expected.back() == '*'
                && logged[i].compare(0, expected.size() - 1, expected, 0, expected.size() - 1) == 0)
                logged[i] = expected;
        }
        // Whole vectors are compared, so a missing line or an extra line both fail.
        EXPECT_EQ(logged, c.lines);
    }
}

TEST_F(ContentLoaderGLTest, SongAttributesChainStartStopLooping)
{
    // Playback loops only when the runtime sees looping with a span that starts after beat 0.
    auto loops = [](const SongSettings& s) { return s.looping && s.start > 0 && s.stop > s.start; };
    // The attributes are read as a chain. stop is read only after a start that parses, and looping
    // only after stop. A start without a stop leaves stop at 0, not the default -1. "yes", "TRUE"
    // and "1" turn looping on, and "often" does not.
    const struct {
        const char* name;
        const char* attributes;
        float start, stop;
        bool looping, loops;
    } cases[] = {
        {"defaults", "", 0.0f, -1.0f, false, false},
        {"stop without start is not read", "stop='8' looping='yes'", 0.0f, -1.0f, false, false},
        {"unreadable start reads nothing more", "start='soon' stop='8' looping='yes'", 0.0f, -1.0f,
         false, false},
        {"start without stop", "start='4' looping='yes'", 4.0f, 0.0f, false, false},
        {"start 0", "start='0' stop='8' looping='yes'", 0.0f, 8.0f, true, false},
        {"a looping span", "start='4' stop='8' looping='yes'", 4.0f, 8.0f, true, true},
        {"a span without looping", "start='4' stop='8'", 4.0f, 8.0f, false, false},
        {"looping in capitals", "start='4' stop='8' looping='TRUE'", 4.0f, 8.0f, true, true},
        {"looping of another word", "start='4' stop='8' looping='often'", 4.0f, 8.0f, false, false},
        {"stop before start", "start='8' stop='4' looping='1'", 8.0f, 4.0f, true, false},
        {"fractional beats", "start='2.5' stop='6.25' looping='yes'", 2.5f, 6.25f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SongSettings song;
        song.start = 99.0f; // a reused record starts from the defaults again
        // file='song.ogg' names the fixture written as data/song.ogg.
        ASSERT_TRUE(load(std::string("<demo><song file='song.ogg' bpm='90' ") + c.attributes
                             + "/><framebuffers/><shaders/><textures/><models/></demo>",
                         song));
        EXPECT_EQ(song.start, c.start);
        EXPECT_EQ(song.stop, c.stop);
        EXPECT_EQ(song.looping, c.looping);
        EXPECT_EQ(loops(song), c.loops);
        // Without a sound device the song still decodes; it just plays nowhere.
        ASSERT_TRUE(song.song);
        EXPECT_GT(song.song->getLength(), 0u);
        EXPECT_EQ(song.song->bpm, 90);
        // 90 beats a minute over 60000 ms gives 0.0015 beats per millisecond.
        EXPECT_FLOAT_EQ(song.song->beatsPerMillisecond, 90.0f / 60000.0f);
    }
}

TEST_F(ContentLoaderGLTest, StageSwitchesChooseTheProgramBuilder)
{
    enum Kind { Rejected, TwoStage, Standard, Compute };
    const struct {
        const char* name;
        const char* program;
        Kind kind;
    } cases[] = {
        {"no switch: vertex and fragment", "<program name='plain'/>", TwoStage},
        {"vert and frag", "<program name='plain' vert='yes' frag='yes'/>", TwoStage},
        {"with geom", "<program name='plain' vert='yes' frag='yes' geom='yes'/>", Standard},
        {"comp alone", "<program name='count' comp='yes'/>", Compute},
        {"comp before vert and frag", "<program name='count' comp='yes' vert='yes' frag='yes'/>",
         Compute},
        {"vert alone", "<program name='plain' vert='yes'/>", Rejected},
        {"frag alone", "<program name='plain' frag='yes'/>", Rejected},
        {"a switch is on only for exactly yes", "<program name='plain' vert='Yes' frag='yes'/>",
         Rejected},
        {"a switch set to no still replaces the default", "<program name='plain' geom='no'/>",
         Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRegistries();
        const bool loaded =
            load(std::string("<demo>" SONG "<framebuffers/><shaders>") + c.program
                 + "</shaders><textures/><models/></demo>");
        EXPECT_EQ(loaded, c.kind != Rejected);
        // The program name picks the stage files: "plain" has .vert, .frag and .geom fixtures, and
        // "count" has only .comp.
        Program* program = programRegistry().find(c.kind == Compute ? "count" : "plain");
        if (c.kind == Rejected) {
            EXPECT_EQ(program, nullptr);
            continue;
        }
        ASSERT_NE(program, nullptr);
        // Each stage pointer is checked, so an extra stage fails as surely as a missing one.
        EXPECT_EQ(bool(program->computeShader), c.kind == Compute);
        EXPECT_EQ(bool(program->vertexShader), c.kind != Compute);
        EXPECT_EQ(bool(program->fragmentShader), c.kind != Compute);
        EXPECT_EQ(bool(program->geometryShader), c.kind == Standard);
    }
}

TEST_F(ContentLoaderGLTest, ScreenSizeExpressions)
{
    const struct {
        const char* width;
        const char* height;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"screen/2", "screen", screenWidth / 2, screenHeight},
        {"screen", "screen/4", screenWidth, screenHeight / 4},
        {"17", "screen", 17, screenHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        clearRegistries();
        ASSERT_TRUE(load(std::string("<demo>" SONG "<framebuffers><texture name='t' width='")
                         + c.width + "' height='" + c.height + "' format='rgba_8888'/>"
                         + "<renderbuffer name='r' width='" + c.width + "' height='" + c.height
                         + "' format='depth_24'/></framebuffers><shaders/><textures/><models/>"
                           "</demo>"));
        auto* texture = static_cast<Texture2D*>(textureRegistry().find("t"));
        // Render buffers are filed in the texture registry too, which is why the lookup is cast.
        auto* buffer = static_cast<RenderBuffer*>(textureRegistry().find("r"));
        ASSERT_TRUE(texture && buffer);
        EXPECT_EQ(texture->width, c.expectedWidth);
        EXPECT_EQ(texture->height, c.expectedHeight);
        EXPECT_EQ(buffer->width, c.expectedWidth);
        EXPECT_EQ(buffer->height, c.expectedHeight);
    }
}

TEST_F(ContentLoaderGLTest, RenderTargetsKeepTheSamplingOfTheirFormat)
{
    // The nearest/edge state goes over what creation set up for the format: a depth target
    // stays a shadow-map comparison, a one-channel target samples as grey.
    const struct {
        const char* format;
        GLint compareMode;
        GLint swizzleGreen;
    } cases[] = {
        {"depth_24", GL_COMPARE_REF_TO_TEXTURE, GL_RED},
        {"red_8", GL_NONE, GL_RED},
        {"rgba_8888", GL_NONE, GL_GREEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        clearRegistries();
        ASSERT_TRUE(load(std::string("<demo>" SONG "<framebuffers><texture name='t' width='8' "
                                     "height='8' format='")
                         + c.format + "'/></framebuffers><shaders/><textures/><models/></demo>"));
        Texture* texture = textureRegistry().find("t");
        ASSERT_NE(texture, nullptr);
        // Each value starts at -1 so that a query which writes nothing cannot pass.
        GLint compareMode = -1, swizzleGreen = -1, minFilter = -1;
        // The queries target GL_TEXTURE_2D, so the texture must be bound first.
        texture->bind();
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compareMode);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, &swizzleGreen);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        texture->unbind();
        // Only the filter changes. A depth target keeps its reference comparison, and red_8 keeps
        // green sampled from red.
        EXPECT_EQ(compareMode, c.compareMode);
        EXPECT_EQ(swizzleGreen, c.swizzleGreen);
        EXPECT_EQ(minFilter, GL_NEAREST);
    }
}

TEST_F(ContentLoaderGLTest, TexturesPassStartsAtTheFirstImage)
{
    // The cube map before the image is never visited, so its absent faces do not matter.
    ASSERT_TRUE(load(DEMO("", "", "<cubemap name='sky' file='absent'/>"
                                  "<image name='tiny' file='tiny.png'/>", "")));
    // Nothing before the first image is created, and the load still succeeds.
    EXPECT_EQ(textureRegistry().find("sky"), nullptr);
    EXPECT_NE(textureRegistry().find("tiny"), nullptr);
}

TEST_F(ContentLoaderGLTest, TexturesPassWithoutImagesStartsAtTheFirstCubeMap)
{
    ASSERT_TRUE(load(DEMO("", "", "<cubemap name='sky' file='sky'/>", "")));
    // Without images the pass begins at the cube map, so sky is filed as a cube texture.
    EXPECT_EQ(textureRegistry().find("sky")->type, TextureTypeCube);
}

TEST_F(ContentLoaderGLTest, SecondTextureUnderANameIsDropped)
{
    // DEMO's four arguments fill framebuffers, shaders, textures and models in that order, as the
    // call in FailureKeepsWhatWasFiledBeforeIt shows.
    ASSERT_TRUE(load(DEMO("<texture name='t' width='8' height='8' format='red_8'/>"
                          "<texture name='t' width='16' height='16' format='red_8'/>", "", "",
                          "")));
    // The duplicate is neither filed elsewhere nor allowed to fail the load. The first texture, 8
    // wide, is the one kept.
    EXPECT_EQ(textureRegistry().size(), 1u);
    EXPECT_EQ(static_cast<Texture2D*>(textureRegistry().find("t"))->width, 8);
}

TEST_F(ContentLoaderGLTest, FailureKeepsWhatWasFiledBeforeIt)
{
    // The absent mesh file fails the load, but the objects filed by the earlier passes stay in
    // their registries.
    EXPECT_FALSE(load(DEMO("<texture name='t' width='4' height='4' format='red_8'/>",
                           "<program name='plain'/>", "<image name='tiny' file='tiny.png'/>",
                           "<mesh name='m' file='absent.rmsh'/>")));
    EXPECT_NE(textureRegistry().find("t"), nullptr);
    EXPECT_NE(programRegistry().find("plain"), nullptr);
    EXPECT_NE(textureRegistry().find("tiny"), nullptr);
    EXPECT_EQ(meshRegistry().size(), 0u);
}

TEST_F(ContentLoaderGLTest, CompleteDescriptionFillsTheRegistries)
{
    // With this switch on, sampler descriptions become sampler objects on the program. The next
    // test shows the same file without it.
    context.nvidiaSamplers = true;
    SongSettings song;
    ASSERT_TRUE(load(completeDescription, song));
    ASSERT_TRUE(song.song);
    // 0.002 beats per millisecond is 120 beats a minute.
    EXPECT_FLOAT_EQ(song.song->beatsPerMillisecond, 0.002f);
    EXPECT_EQ(song.start, 4.0f);
    EXPECT_EQ(song.stop, 8.0f);
    EXPECT_TRUE(song.looping);

    // Render targets: nearest and clamped unless the sampler child says otherwise.
    auto* colour = static_cast<Texture2D*>(textureRegistry().find("colour"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->name, "colour");
    EXPECT_EQ(colour->width, screenWidth / 2);
    // Render targets default to nearest and clamped. The linear mag filter and the repeat on S
    // come from the description's sampler child.
    EXPECT_EQ(colour->state.magFilter, FilterLinear);
    EXPECT_EQ(colour->state.minFilter, FilterNearest);
    EXPECT_EQ(colour->state.wrapS, WrapRepeat);
    EXPECT_EQ(colour->state.wrapT, WrapClampToEdge);
    EXPECT_EQ(textureRegistry().find("depth")->type, TextureTypeRenderBuffer);
    auto* probe = static_cast<TextureCube*>(textureRegistry().find("probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->width, 16);
    EXPECT_EQ(probe->state.minFilter, FilterNearest);
    Framebuffer* gbuffer = framebufferRegistry().find("gbuffer");
    ASSERT_NE(gbuffer, nullptr);
    EXPECT_NE(gbuffer->name, 0u);
    EXPECT_EQ(gbuffer->width, screenWidth / 2);
    EXPECT_EQ(gbuffer->height, screenHeight);
    // The depth slot holds the very render buffer filed as "depth".
    EXPECT_EQ(gbuffer->slots[AttachmentDepth].texture.get(), textureRegistry().find("depth"));

    // Programs, with a sampler object for the one sampler the program has.
    Program* plain = programRegistry().find("plain");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->findSampler("diffuse"), nullptr);
    EXPECT_TRUE(plain->hasSamplerForUnit(plain->findSampler("diffuse")->unit));
    // A sampler naming something the program lacks is only logged, and the load still succeeds.
    EXPECT_TRUE(logHas("Unable to map sampler absent to program (probably harmless): plain"));
    ASSERT_NE(programRegistry().find("count"), nullptr);
    EXPECT_TRUE(programRegistry().find("count")->computeShader);
    Program* capture = programRegistry().find("capture");
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(capture->vertexShader && capture->geometryShader);

    // Images: mipmapped and repeating by default; cube maps linear and clamped.
    Texture* tiny = textureRegistry().find("tiny");
    ASSERT_NE(tiny, nullptr);
    // Images default to trilinear filtering and repeat. The grey image's own sampler settings
    // override those defaults.
    EXPECT_EQ(tiny->state.minFilter, FilterLinearMipmapLinear);
    EXPECT_EQ(tiny->state.wrapS, WrapRepeat);
    Texture* grey = textureRegistry().find("grey");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->format, FormatR8);
    EXPECT_EQ(grey->state.minFilter, FilterLinear);
    EXPECT_EQ(grey->state.wrapT, WrapMirroredRepeat);
    EXPECT_EQ(grey->state.swizzle[1], SwizzleRed) << "a grey image keeps sampling as grey";
    Texture* sky = textureRegistry().find("sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->state.minFilter, FilterLinear);
    EXPECT_EQ(sky->state.wrapR, WrapClampToEdge);

    Mesh* triangle = meshRegistry().find("triangle");
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->name, "triangle");
    // The single bin matches meshFile's layout.
    EXPECT_EQ(triangle->bins.size(), 1u);
}

TEST_F(ContentLoaderGLTest, SamplerDescriptionsAreDroppedUnlessWanted)
{
    ASSERT_TRUE(load(completeDescription));
    Program* plain = programRegistry().find("plain");
    ASSERT_NE(plain, nullptr);
    // With context.nvidiaSamplers left as constructed, the sampler description is dropped before
    // any mapping, so no warning is logged either.
    EXPECT_FALSE(plain->hasSamplerForUnit(plain->findSampler("diffuse")->unit));
    EXPECT_FALSE(logHas("Unable to map sampler absent to program (probably harmless): plain"));
}

TEST_F(ContentLoaderGLTest, ProgressFollowsEveryFiledObjectAndEndsAtOne)
{
    std::vector<float> values;
    std::vector<size_t> filed;
    // Each call records the value and how many objects are filed at that moment. This pairs every
    // progress step with exactly one newly filed object.
    context.progress = [&](float progress) {
        values.push_back(progress);
        filed.push_back(textureRegistry().size() + framebufferRegistry().size()
                        + programRegistry().size() + meshRegistry().size());
    };
    ASSERT_TRUE(load(completeDescription));
    // Four framebuffer children share 0.1, three programs 0.1, three textures 0.6, one mesh 0.2.
    const float expected[] = {0.025f, 0.05f, 0.075f, 0.1f, 0.1f + 0.1f / 3, 0.1f + 0.2f / 3,
                              0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    ASSERT_EQ(values.size(), std::size(expected));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(values[i], expected[i], 1e-6) << "call " << i;
        EXPECT_EQ(filed[i], i + 1) << "each call follows exactly one more filed object";
    }
    // The last value must be exactly 1.0, not merely near it.
    EXPECT_EQ(values.back(), 1.0f);
}

TEST_F(ContentLoaderGLTest, FramebufferPassesRunByKind)
{
    // The fbo comes first in the file but is created last, after what it attaches.
    std::vector<std::string> order;
    // The progress hook observes filing order. Each name is appended the first time it appears in
    // a registry.
    context.progress = [&](float) {
        for (const char* name : {"colour", "probe", "depth"})
            if (textureRegistry().find(name)
                && std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
        if (framebufferRegistry().find("gbuffer")
            && std::find(order.begin(), order.end(), "gbuffer") == order.end())
            order.push_back("gbuffer");
    };
    ASSERT_TRUE(load(completeDescription));
    // The order is the 2D texture, the cube map, the render buffer, then the framebuffer that
    // attaches them.
    EXPECT_EQ(order, (std::vector<std::string>{"colour", "probe", "depth", "gbuffer"}));
}

TEST_F(ContentLoaderGLTest, CubeMapFilesFillFacesInTheirOrder)
{
    ASSERT_TRUE(load(DEMO("", "", "<cubemap name='sky' file='sky'/>", "")));
    Texture* sky = textureRegistry().find("sky");
    ASSERT_NE(sky, nullptr);
    // File k (sky_c0k.png) must land on these faces in order: +X, -X, +Y, -Y, +Z, -Z.
    const GLenum faceOfFile[6] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    sky->bind();
    for (int file = 0; file < 6; ++file) {
        uint8_t texel[4] = {};
        // Each face is 1 × 1, so the read-back fills three bytes of the zeroed four-byte texel.
        glGetTexImage(faceOfFile[file], 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
        EXPECT_EQ(std::vector<uint8_t>(texel, texel + 3),
                  std::vector<uint8_t>(cubeFaceColours[file], cubeFaceColours[file] + 3))
            << "file " << file;
    }
    sky->unbind();
}

TEST_F(ContentLoaderGLTest, PremultiplyHoldsForItsOwnImageOnly)
{
    ASSERT_TRUE(load(DEMO("", "", "<image name='first' file='tiny.png' premult='yes'/>"
                                  "<image name='second' file='tiny.png'/>", "")));
    // The premultiplied texel equals each colour byte times alpha 128 divided by 256, rounded
    // down: 255 gives 127 and 128 gives 64. The second image stays unchanged, which shows the flag
    // does not carry over.
    const struct { const char* name; std::vector<uint8_t> texel; } cases[] = {
        {"first", {127, 64, 0, 128}},
        {"second", {255, 128, 0, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* texture = textureRegistry().find(c.name);
        ASSERT_NE(texture, nullptr);
        std::vector<uint8_t> pixels(2 * 2 * 4);
        texture->bind();
        // All four pixels are the same, so the first texel is enough.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        texture->unbind();
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), c.texel);
    }
}

TEST_F(ContentLoaderGLTest, AnisotropyIsAShareOfTheDriverRangeCappedByTheWish)
{
    const struct {
        const char* name;
        float wanted, maximum;
        const char* anisotropic; // null: no sampler child
        float level;
    } cases[] = {
        {"default is the wish", 8.0f, 16.0f, nullptr, 8.0f},
        {"a quarter of 16, plus one", 8.0f, 16.0f, "0.25", 5.0f},
        {"capped by the wish", 4.0f, 16.0f, "0.5", 4.0f},
        {"zero switches it off", 8.0f, 16.0f, "0", 1.0f},
        {"no wish, nothing set", 1.0f, 16.0f, "0.5", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRegistries();
        context.wantedAnisotropy = c.wanted;
        context.maxAnisotropy = c.maximum;
        const std::string sampler =
            c.anisotropic ? std::string("<sampler><filtering min='linear mipmap linear' "
                                        "anisotropic='") + c.anisotropic + "'/></sampler>"
                          : "";
        ASSERT_TRUE(load(std::string("<demo>" SONG "<framebuffers/><shaders/><textures>"
                                     "<image name='tiny' file='tiny.png'>")
                         + sampler + "</image></textures><models/></demo>"));
        Texture* texture = textureRegistry().find("tiny");
        ASSERT_NE(texture, nullptr);
        GLfloat level = 0.0f;
        texture->bind();
        // Reading this parameter relies on the anisotropic filtering extension.
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &level);
        texture->unbind();
        // All expected levels are exact small floats, so EXPECT_EQ is safe here.
        EXPECT_EQ(level, c.level);
    }
}

} // namespace
