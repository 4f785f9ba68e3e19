// The device's state cache on a real context: exactly which GL calls each state change issues,
// the deliberate differences from a fresh context, and the logged error check.
#include "core/Log.h"
#include "rend/Device.h"
#include "rend/Framebuffer.h"
#include "rend/StateSet.h"
#include "rend/Texture2D.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <functional>

using GLCalls::glCall;
using Calls = std::vector<std::string>;

namespace {

// Blending is enabled for draw buffer 0 only, through mask bit 0; the alpha factors default to
// zero, which the cases below show makes the device pick glBlendFunc over glBlendFuncSeparate.
BlendState blending(int32_t sourceColor, int32_t destinationColor, int32_t sourceAlpha = BlendZero,
                    int32_t destinationAlpha = BlendZero)
{
    BlendState s;
    s.enabled = true;
    s.drawBufferMask = 1;
    s.sourceColor = sourceColor;
    s.destinationColor = destinationColor;
    s.sourceAlpha = sourceAlpha;
    s.destinationAlpha = destinationAlpha;
    return s;
}

// Source alpha over one minus source alpha: the usual transparency.
BlendState alphaOver()
{
    return blending(BlendSourceAlpha, BlendOneMinusSourceAlpha);
}

DepthStencilState depth(bool test, int32_t function)
{
    DepthStencilState s;
    s.depthTest = test;
    s.depthFunction = function;
    return s;
}

// The recorded cases show the write mask also goes out as the mask of glStencilFunc, with
// GL_ALWAYS and reference 0.
DepthStencilState stencil(uint32_t mask)
{
    DepthStencilState s;
    s.stencilTest = true;
    s.stencilMask = mask;
    return s;
}

RasterizerState pointSize(float size)
{
    RasterizerState s;
    s.pointSize = size;
    return s;
}

RasterizerState offset(int32_t mode, float factor, float units)
{
    RasterizerState s;
    s.polygonOffset = true;
    s.polygonOffsetMode = mode;
    s.polygonOffsetFactor = factor;
    s.polygonOffsetUnits = units;
    return s;
}

} // namespace

// Each case gets a fresh device; before primes its cache without recording, then only the calls
// made by action are captured and compared as an ordered list, so an extra, missing or reordered
// GL call fails the case.
TEST(DeviceGLTest, StateCacheIssuesOnlyWhatChanges)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);

    // Near 0.8 and far 0.2 are reversed on purpose; the expected glDepthRange(0.2, 0.8) shows the
    // device passes the smaller value first.
    DepthStencilState clampOn;
    clampOn.depthClamp = true;
    clampOn.nearDepth = 0.8f;
    clampOn.farDepth = 0.2f;
    // This record differs from a default BlendState only in its equation, which the last two cases
    // show defaults to GL_MIN.
    BlendState addEquation;
    addEquation.equation = BlendEquationAdd;

    const struct {
        const char* name;
        std::function<void(Device&)> before; // not recorded
        std::function<void(Device&)> action; // recorded
        Calls expected;
    } cases[] = {
        {"same blend record twice issues nothing the second time",
         [](Device& d) { d.setBlendState(alphaOver()); },
         [](Device& d) { d.setBlendState(alphaOver()); }, {}},
        {"same depth-stencil record twice",
         [](Device& d) { d.setDepthStencilState(stencil(0xFF)); },
         [](Device& d) { d.setDepthStencilState(stencil(0xFF)); }, {}},
        {"same rasterizer record twice",
         [](Device& d) { d.setRasterizerState(pointSize(4.0f)); },
         [](Device& d) { d.setRasterizerState(pointSize(4.0f)); }, {}},
        {"polygon offset is re-issued on every apply",
         [](Device& d) { d.setRasterizerState(offset(PolygonOffsetFill, 1.0f, 2.0f)); },
         [](Device& d) { d.setRasterizerState(offset(PolygonOffsetFill, 1.0f, 2.0f)); },
         {glCall("glEnable", GL_POLYGON_OFFSET_FILL), glCall("glPolygonOffset", 1.0f, 2.0f)}},
        {"polygon offset mode change disables the old mode first",
         [](Device& d) { d.setRasterizerState(offset(PolygonOffsetFill, 1.0f, 2.0f)); },
         [](Device& d) { d.setRasterizerState(offset(PolygonOffsetLine, 1.0f, 2.0f)); },
         {glCall("glDisable", GL_POLYGON_OFFSET_FILL), glCall("glEnable", GL_POLYGON_OFFSET_LINE),
          glCall("glPolygonOffset", 1.0f, 2.0f)}},
        {"blending on: enable, then one func call",
         nullptr, [](Device& d) { d.setBlendState(alphaOver()); },
         {glCall("glEnablei", GL_BLEND, 0), glCall("glEnable", GL_BLEND),
          glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {"zero alpha factors choose glBlendFunc even with colour factors set",
         [](Device& d) { d.setBlendState(blending(BlendOne, BlendOne, BlendOne, BlendOne)); },
         [](Device& d) { d.setBlendState(blending(BlendDestinationColor, BlendZero)); },
         {glCall("glBlendFunc", GL_DST_COLOR, GL_ZERO)}},
        {"non-zero alpha factors choose glBlendFuncSeparate",
         [](Device& d) { d.setBlendState(blending(BlendOne, BlendOne)); },
         [](Device& d) {
             d.setBlendState(
                 blending(BlendSourceAlpha, BlendOneMinusSourceAlpha, BlendOne, BlendZero));
         },
         {glCall("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO)}},
        {"depth function while the test is off issues nothing",
         nullptr, [](Device& d) { d.setDepthStencilState(depth(false, CompareGreaterEqual)); }, {}},
        {"the function goes out once the test turns on",
         [](Device& d) { d.setDepthStencilState(depth(false, CompareGreaterEqual)); },
         [](Device& d) { d.setDepthStencilState(depth(true, CompareGreaterEqual)); },
         {glCall("glEnable", GL_DEPTH_TEST), glCall("glDepthFunc", GL_GEQUAL)}},
        {"depth clamp orders the range",
         nullptr, [&](Device& d) { d.setDepthStencilState(clampOn); },
         {glCall("glEnable", GL_DEPTH_CLAMP), glCall("glDepthRange", 0.2f, 0.8f)}},
        {"point size change of 0.05 is ignored",
         nullptr, [](Device& d) { d.setRasterizerState(pointSize(1.05f)); }, {}},
        {"point size change of 0.2 is issued",
         nullptr, [](Device& d) { d.setRasterizerState(pointSize(1.2f)); },
         {glCall("glPointSize", 1.2f)}},
        {"stencil mask alone issues mask and func",
         [](Device& d) { d.setDepthStencilState(stencil(0xFF)); },
         [](Device& d) { d.setDepthStencilState(stencil(0x0F)); },
         {glCall("glStencilMask", 0x0Fu), glCall("glStencilFunc", GL_ALWAYS, 0, 0x0Fu)}},
        {"colour clamps: only the read clamp exists in a core context",
         nullptr,
         [](Device& d) {
             // All three clamps are turned off, but only the read clamp call is expected, because
             // the vertex and fragment colour clamp targets do not exist in a core profile
             // context.
             RasterizerState unclamped;
             unclamped.clampFragmentColor = unclamped.clampVertexColor = false;
             unclamped.clampReadColor = false;
             d.setRasterizerState(unclamped);
         },
         {glCall("glClampColor", GL_CLAMP_READ_COLOR, GL_FALSE)}},
        {"setBackbuffer with no framebuffer bound leaves the viewport alone",
         nullptr, [](Device& d) { d.setBackbuffer(320, 200); }, {}},
        {"equation add then the default min issues both",
         nullptr,
         [&](Device& d) {
             // Switching to add and straight back to the default in one recording puts both
             // equation calls on the list, so the cache tracks each record rather than the net
             // change.
             d.setBlendState(addEquation);
             d.setBlendState(BlendState());
         },
         {glCall("glBlendEquation", GL_FUNC_ADD), glCall("glBlendEquation", GL_MIN)}},
        {"states at the default min equation alone never issue one",
         nullptr,
         [](Device& d) {
             // Both records keep the default min equation, so no glBlendEquation appears; the
             // second record only turns blending off again, first for buffer 0 and then globally.
             d.setBlendState(alphaOver());
             d.setBlendState(BlendState());
         },
         {glCall("glEnablei", GL_BLEND, 0), glCall("glEnable", GL_BLEND),
          glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
          glCall("glDisablei", GL_BLEND, 0), glCall("glDisable", GL_BLEND)}},
    };

    // The point size cases show that on a fresh device a step of 0.05 is swallowed while 0.2 is
    // issued, so the cache compares sizes with a tolerance between those two.
    for (const auto& c : cases) {
        Ref<Device> device = new Device();
        if (c.before)
            c.before(*device);
        GLCalls::start();
        c.action(*device);
        GLCalls::stop();
        EXPECT_EQ(GLCalls::calls(), c.expected) << c.name;
        // The log is checked after resetDevice, so a GL error raised by the case or by the reset
        // that follows it fails under that case's name.
        device->resetDevice();
        EXPECT_EQ(gl.logText(), "") << c.name;
    }
}

// A null vertex array leaves GL on the device's own default array and the device's bound-array
// field at null, while the index type and size stay those of the last real array.
TEST(DeviceGLTest, NullVertexArrayBindsTheDefaultButKeepsTheIndexType)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Device> device = new Device();
    Ref<VertexArrayObject> wide = new VertexArrayObject();
    wide->create();
    // An index size of 4 bytes is what makes the device choose GL_UNSIGNED_INT as its index type.
    wide->indexSize = 4;

    device->setVertexArrayObject(wide.get());
    EXPECT_EQ(device->indexType, static_cast<GLenum>(GL_UNSIGNED_INT));
    GLCalls::start();
    device->setVertexArrayObject(nullptr);
    GLCalls::stop();
    // The expected order is binding 0 first and the default array second, each as a separate
    // glBindVertexArray.
    EXPECT_EQ(GLCalls::calls(), (Calls{glCall("glBindVertexArray", 0u),
                                       glCall("glBindVertexArray", device->defaultVertexArray->name)}));
    EXPECT_EQ(device->indexType, static_cast<GLenum>(GL_UNSIGNED_INT));
    EXPECT_EQ(device->indexSize, 4);
    EXPECT_EQ(device->boundVertexArray.get(), nullptr);
}

// Blending with an empty draw-buffer mask makes the device log its fixed warning line; the test
// expects that line once over two identical records, and GL_BLEND still ends up enabled.
TEST(DeviceGLTest, BlendingWithoutDrawBufferMaskLogsOnceAndStillBlends)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Device> device = new Device();
    BlendState noMask = alphaOver();
    noMask.drawBufferMask = 0;

    device->setBlendState(noMask);
    device->setBlendState(noMask);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    int count = 0;
    for (const std::string& line : gl.logLines())
        count += line == "DETTE SKAL ALDRI SKJE MED BlendState!!!";
    EXPECT_EQ(count, 1);
}

// Mode 99 is no primitive, so drawArrays raises GL_INVALID_ENUM; the logged line must name the
// file, method and line, and the clear issued afterwards must still reach the back buffer.
TEST(DeviceGLTest, GLErrorIsLoggedWithItsLocationAndExecutionGoesOn)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Device> device = new Device();

    device->drawArrays(99, 0, 3); // no such primitive
    device->setClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    device->clear(GL_COLOR_BUFFER_BIT);

    const auto lines = gl.logLines();
    ASSERT_EQ(lines.size(), 1u) << gl.logText();
    // file, blank, operation, blank, " +", line, then the error name
    const std::string prefix = "src/rend/Device Device::drawArrays  +";
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    const std::string rest = lines[0].substr(prefix.size());
    // Only the presence of at least one digit is checked between the prefix and the error name, so
    // the test does not depend on the exact line in the device source.
    const size_t digits = rest.find_first_not_of("0123456789");
    EXPECT_GT(digits, 0u);
    EXPECT_EQ(rest.substr(digits), " : GL_INVALID_ENUM");

    float pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    // Pixel 0,0 of the back buffer read as floats; blue near 0.75 can only come from the clear
    // after the error.
    EXPECT_NEAR(pixel[2], 0.75f, 0.01f) << "the clear after the error still ran";
}

TEST(DeviceGLTest, StateSetPopsBackToThePreviousState)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Device> device = new Device();
    Ref<StateSet> states = new StateSet(device.get());
    // reset leaves the depth test on with less-equal, the base state the pops below return to.
    states->reset();
    EXPECT_TRUE(device->depthStencilCache.depthTest);
    EXPECT_EQ(device->depthStencilCache.depthFunction, CompareLessEqual);

    states->pushDepthStencilState(depth(false, CompareLess));
    states->pushBlendState(blending(BlendOne, BlendOne));
    EXPECT_FALSE(device->depthStencilCache.depthTest);
    // The pops come in the opposite order to the pushes, which works because depth-stencil and
    // blend each have their own stack.
    states->popDepthStencilState();
    states->popBlendState();
    EXPECT_TRUE(device->depthStencilCache.depthTest);
    EXPECT_FALSE(device->blendCache.enabled);

    // Popping the last element applies nothing; popping an empty stack does nothing.
    states->popBlendState();
    states->popBlendState();
    EXPECT_TRUE(states->blendStack.empty());
    // Neither extra pop changes the cache, so blending stays off as the earlier pop left it.
    EXPECT_FALSE(device->blendCache.enabled);

    // While program binding is locked the placeholder keeps pushes and pops paired.
    device->programBindingEnabled = false;
    // With binding locked, pushProgram stores a null placeholder and leaves currentProgram unset,
    // yet the stack still grows by one so that the matching pop has an entry to remove.
    Ref<Program> program = new Program();
    states->pushProgram(program.get());
    ASSERT_EQ(states->programStack.size(), 1u);
    EXPECT_EQ(states->programStack.back().get(), nullptr);
    EXPECT_EQ(device->currentProgram.get(), nullptr);
    states->popProgram();
    EXPECT_TRUE(states->programStack.empty());
}

// The warm-up's clip: while on, a target is cleared only in its lower-left corner, whatever the
// rasterizer state asks of the scissor test; once off, the next target is cleared whole.
TEST(DeviceGLTest, TheClipKeepsClearsToItsCornerUntilItIsOff)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Texture2D> colour(new Texture2D);
    colour->create(16, 16, FormatRGBA8);
    Ref<Framebuffer> target(new Framebuffer);
    target->attach(AttachmentColor0, colour.get());
    ASSERT_TRUE(target->create());
    Ref<Device> device(new Device);
    // Every clear follows the same steps: bind the target, apply the default rasterizer state with
    // the scissor test off, set the colour, clear.
    const auto clearTo = [&](float value) {
        device->setFramebuffer(target.get());
        device->setRasterizerState(RasterizerState()); // the scissor test off, as frames ask
        device->setClearColor(value, value, value, 1.0f);
        device->clear(GL_COLOR_BUFFER_BIT);
    };
    const auto red = [&](int x, int y) {
        unsigned char pixel[4] = {0, 0, 0, 0};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target->name); // the device binds for drawing
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return int(pixel[0]);
    };
    clearTo(0.0f);
    // A clip of 4 limits the clear to pixels 0 to 3 on each axis, as the checks at (3,3) and (4,0)
    // bear out.
    device->setClip(4);
    clearTo(1.0f);
    EXPECT_EQ(red(0, 0), 255);
    EXPECT_EQ(red(3, 3), 255);
    EXPECT_EQ(red(4, 0), 0) << "outside the clip";
    EXPECT_EQ(red(15, 15), 0);
    // A clip of 0 turns it off, so the next clear covers all 16x16 pixels.
    device->setClip(0);
    clearTo(1.0f);
    EXPECT_EQ(red(15, 15), 255) << "whole again";
    // The default framebuffer is bound again before the log check.
    device->setFramebuffer(nullptr);
    EXPECT_EQ(gl.logText(), "");
}
