// The test scene lit: a floor, shapes and one light of every kind drawn into the G-buffer and
// the light target at 640x360, read back as floats. Each light alone brightens its own patch of
// floor and leaves the others' dark, nothing beyond a light's range, the polished sphere shows
// its highlight, no texel is NaN, and the log holds no GL error. The frames are written as PNG
// (build/deferred-frames/) for a person to look at.
#include "deferred/DeferredWorld.h"

#include "ImageWriter.h"
#include "rend/Texture2D.h"
#include "support/GLTestContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <sys/stat.h>

using namespace deferredworld;

namespace {

const int frameWidth = 640, frameHeight = 360;
const char* const kindNames[LightKindCount] = {"directional", "point", "spot", "area",
                                               "linear", "cube", "ambient", "projective"};

struct Frame {
    std::vector<float> rgba;

    const float* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * frameWidth + x) * 4]; }
    float luminance(int x, int y) const
    {
        const float* p = at(x, y);
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    // Mean luminance of the square of half size r around (x, y), clipped to the frame.
    float patch(int x, int y, int r = 6) const
    {
        double sum = 0;
        int count = 0;
        for (int j = std::max(0, y - r); j <= std::min(frameHeight - 1, y + r); ++j)
            for (int i = std::max(0, x - r); i <= std::min(frameWidth - 1, x + r); ++i, ++count)
                sum += luminance(i, j);
        return count ? static_cast<float>(sum / count) : 0.0f;
    }
    int nonFinite() const
    {
        return static_cast<int>(std::count_if(rgba.begin(), rgba.end(), [](float v) { return !std::isfinite(v); }));
    }
};

class DeferredLightingGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << "needs a display with OpenGL (make test starts Xvfb)";
        ASSERT_TRUE(loadContent(HALCYON_DATA, frameWidth, frameHeight)) << gl.logText();
        device = new Device();
        scene = new TestScene();
        ASSERT_TRUE(buildTestScene(*scene));
        ASSERT_TRUE(scene->initiate()) << gl.logText();
        mkdir(frameDirectory().c_str(), 0755);
    }
    void TearDown() override
    {
        scene = nullptr;
        device = nullptr;
        clearRegistries();
    }

    static std::string frameDirectory() { return HALCYON_DATA "/../deferred-frames"; }

    // Only the lights of the given kind on (-1: all).
    Frame draw(int onlyKind)
    {
        for (Light* light : scene->lights)
            light->enabled = onlyKind < 0 || light->lightKind() == onlyKind;
        device->resetDevice();
        scene->update(0.0f, 0.0f);
        scene->prepareCamera(device.get(), 0.0f);
        scene->fillLightBuffer();
        scene->renderGBuffer(device.get());
        scene->renderLights(device.get(), 0.0f);
        device->setFramebuffer(nullptr);
        Frame frame;
        frame.rgba.resize(static_cast<size_t>(frameWidth) * frameHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene->lightAccumulation->name);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_FLOAT, frame.rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return frame;
    }

    // Pixel of a world point (rows counted from the bottom, as GL reads them).
    void pixelOf(float x, float y, float z, int& px, int& py) const
    {
        float viewProjection[16], clip[4] = {0, 0, 0, 0};
        mat4Multiply(scene->camera->projection, scene->camera->view, viewProjection);
        const float p[4] = {x, y, z, 1};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                clip[r] += viewProjection[4 * r + k] * p[k];
        px = static_cast<int>((clip[0] / clip[3] * 0.5f + 0.5f) * frameWidth);
        py = static_cast<int>((clip[1] / clip[3] * 0.5f + 0.5f) * frameHeight);
    }

    float floorPatch(const Frame& frame, int kind) const
    {
        int px, py;
        pixelOf(scene->floorSpot[kind][0], 0.0f, scene->floorSpot[kind][1], px, py);
        return frame.patch(px, py);
    }

    // Tone mapped (x / (1 + x)), gamma 2.2, top row first.
    static void writeFrame(const Frame& frame, const std::string& name)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(frameWidth) * frameHeight * 3);
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const float v = std::max(frame.at(x, y)[c], 0.0f);
                    const float mapped = std::pow(v / (1.0f + v), 1.0f / 2.2f);
                    pixels[(static_cast<size_t>(frameHeight - 1 - y) * frameWidth + x) * 3 + c] =
                        static_cast<uint8_t>(std::min(255.0f, mapped * 255.0f + 0.5f));
                }
        EXPECT_TRUE(tools::writePNG(frameDirectory() + "/" + name + ".png", frameWidth, frameHeight, 3, pixels.data()));
    }

    GLTestContext gl{4, 3, 64, 64};
    Ref<Device> device;
    Ref<TestScene> scene;
};

const int localKinds[] = {PointLightKind, SpotLightKind, AreaLightKind, LinearLightKind,
                          CubeLightKind, ProjectiveLightKind};

} // namespace

TEST_F(DeferredLightingGLTest, EveryLightBrightensItsOwnPatchAndNoOther)
{
    for (int kind : localKinds) {
        SCOPED_TRACE(kindNames[kind]);
        const Frame frame = draw(kind);
        writeFrame(frame, std::string("light-") + kindNames[kind]);
        EXPECT_EQ(frame.nonFinite(), 0);
        const float own = floorPatch(frame, kind);
        EXPECT_GT(own, 0.03f) << "its own patch is lit";
        for (int other : localKinds) {
            if (other == kind)
                continue;
            EXPECT_LT(floorPatch(frame, other), 0.002f) << "patch of the " << kindNames[other];
        }
    }
}

TEST_F(DeferredLightingGLTest, DirectionalAndAmbientLightReachEveryPatch)
{
    for (int kind : {int(DirectionalLightKind), int(AmbientLightKind)}) {
        SCOPED_TRACE(kindNames[kind]);
        const Frame frame = draw(kind);
        writeFrame(frame, std::string("light-") + kindNames[kind]);
        EXPECT_EQ(frame.nonFinite(), 0);
        for (int patch : localKinds)
            EXPECT_GT(floorPatch(frame, patch), 0.002f) << "patch of the " << kindNames[patch];
    }
    // The ambient light is the blue-violet dusk: blue above red on the floor.
    const Frame ambient = draw(AmbientLightKind);
    int px, py;
    pixelOf(0, 0, 0, px, py);
    EXPECT_GT(ambient.at(px, py)[2], ambient.at(px, py)[0]);
}

TEST_F(DeferredLightingGLTest, APointLightEndsAtItsRange)
{
    // The point light hangs 1.5 m over the floor with a range of 3 m: floor more than 2.6 m to
    // the side is beyond it and gets exactly nothing; floor just inside gets a little.
    const Frame frame = draw(PointLightKind);
    const float* spot = scene->floorSpot[PointLightKind];
    int inside[2], beyond[2];
    pixelOf(spot[0] + 2.3f, 0, spot[1], inside[0], inside[1]);
    pixelOf(spot[0] + 2.8f, 0, spot[1], beyond[0], beyond[1]);
    EXPECT_GT(frame.luminance(inside[0], inside[1]), 0.0f);
    EXPECT_EQ(frame.luminance(beyond[0], beyond[1]), 0.0f);
}

TEST_F(DeferredLightingGLTest, ALightsScreenRectangleHoldsEverythingItReaches)
{
    // The geometry stage draws a light over the outline on screen of a sphere around what it
    // can reach: the sphere of range for a point light, the smallest sphere around the cone for
    // a spot. Wherever that sphere stands to the eye (far ahead; reaching past the eye's plane
    // beside it; around the eye; centred behind the eye's plane; partly off the frame), every
    // visible surface facing the light within 97 % of its range (and inside a spot's cone) is
    // lit, and nothing beyond the range or outside the cone is: a point light's rectangle 5 %
    // too tight misses texels, and so does a spot's sphere put behind its apex. The reference
    // is worked out from the G-buffer and the light's own record.
    const float down[3] = {0, -1, 0}, ahead[3] = {0, -1, -1}, past[3] = {0, -0.6f, -1};
    const struct { const char* name; int kind; float x, y, z; const float* axis; float range; } cases[] = {
        {"point far ahead", PointLightKind, -6.5f, 1.5f, -3.0f, down, 3.0f},
        {"point reaching past the eye's plane", PointLightKind, 7.0f, 3.0f, 13.0f, down, 10.0f},
        {"point around the eye", PointLightKind, 2.0f, 6.0f, 9.0f, down, 12.0f},
        {"point centred behind the eye's plane", PointLightKind, 16.0f, 2.0f, 21.0f, down, 19.4f},
        {"point off the frame's corner", PointLightKind, 11.0f, 1.5f, 9.0f, down, 6.0f},
        {"spot far ahead", SpotLightKind, 0.0f, 5.0f, 3.0f, down, 7.0f},
        {"spot beside the eye", SpotLightKind, 3.0f, 9.0f, 12.0f, ahead, 16.0f},
        {"spot behind the eye shining past it", SpotLightKind, 2.0f, 12.0f, 17.0f, past, 24.0f},
    };
    const size_t texels = static_cast<size_t>(frameWidth) * frameHeight;
    std::vector<float> depth(texels), normals(texels * 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Light* light = scene->lights[scene->kindStart[c.kind]];
        placeLight(light, c.x, c.y, c.z, c.axis);
        if (c.kind == SpotLightKind)
            static_cast<SpotLight*>(light)->range = c.range;
        else
            static_cast<PointLight*>(light)->range = c.range;
        const Frame frame = draw(c.kind);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene->gbuffer->name);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_FLOAT, normals.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

        // View-space position, spot cone (cosines of the outer and inner angle) and direction.
        float record[LightRecordFloats];
        lightRecord(*light, scene->camera->view, record);
        const float* lightView = record;
        const bool spot = c.kind == SpotLightKind;
        const float cosOuter = record[3], cosInner = record[4];
        float direction[3] = {record[9], record[10], record[11]};
        const float directionLength = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]
                                                + direction[2] * direction[2]);
        if (spot)
            for (float& v : direction)
                v /= directionLength;
        float inverse[16];
        mat4Inverse(scene->camera->projection, inverse);
        int reached = 0, unlit = 0, litBeyond = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * frameWidth + x;
                if (depth[i] >= 1.0f)
                    continue;
                float p[3];
                viewPositionOfTexel(inverse, x, y, frameWidth, frameHeight, depth[i], p);
                float toLight[3], distance = 0, facing = 0, normalLength = 0, along = 0;
                for (int k = 0; k < 3; ++k) {
                    toLight[k] = lightView[k] - p[k];
                    distance += toLight[k] * toLight[k];
                    normalLength += normals[i * 4 + k] * normals[i * 4 + k];
                }
                distance = std::sqrt(distance);
                for (int k = 0; k < 3; ++k) {
                    facing += normals[i * 4 + k] * toLight[k];
                    along -= direction[k] * toLight[k];
                }
                facing /= distance * std::sqrt(normalLength);
                along /= distance;
                const bool inCone = !spot || along > cosOuter + 0.1f * (cosInner - cosOuter);
                const bool outsideCone = spot && along < cosOuter - 0.01f;
                const float lit = frame.luminance(x, y);
                if (distance < 0.97f * c.range && facing > 0.1f && inCone) {
                    ++reached;
                    unlit += lit <= 0.0f;
                } else if (distance > 1.01f * c.range || outsideCone) {
                    litBeyond += lit > 0.0f;
                }
            }
        EXPECT_GT(reached, 1000) << "the case shows the light on screen";
        EXPECT_EQ(unlit, 0) << "of " << reached << " texels in reach";
        EXPECT_EQ(litBeyond, 0);
    }
}

TEST_F(DeferredLightingGLTest, ThePolishedSphereShowsItsHighlight)
{
    // The same frame with the sphere's specular reflectance at 0.5 and at 0: the highlight
    // raises its brightest texel well above what the diffuse term alone gives.
    auto sphereMaximum = [&](const Frame& frame) {
        int cx, cy, ex, ey;
        pixelOf(-6.5f, 1.0f, -5.2f, cx, cy);
        pixelOf(-5.5f, 1.0f, -5.2f, ex, ey);
        const int r = std::abs(ex - cx);
        float maximum = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (x >= 0 && y >= 0 && x < frameWidth && y < frameHeight)
                    maximum = std::max(maximum, frame.luminance(x, y));
        return maximum;
    };
    const float polished = sphereMaximum(draw(PointLightKind));
    scene->surfaces[1].specular = 0.0f; // the sphere's live uniform
    const float matte = sphereMaximum(draw(PointLightKind));
    EXPECT_GT(polished, matte * 1.3f) << polished << " against " << matte;
}

TEST_F(DeferredLightingGLTest, AllLightsTogetherAreFiniteAndLogNoGLError)
{
    const Frame frame = draw(-1);
    writeFrame(frame, "all-lights");
    EXPECT_EQ(frame.nonFinite(), 0);
    float sum = 0;
    for (int kind : localKinds)
        sum += floorPatch(frame, kind);
    EXPECT_GT(sum, 0.2f);
    for (const std::string& line : gl.logLines())
        EXPECT_EQ(line.find(" : GL_"), std::string::npos) << line;
}

TEST_F(DeferredLightingGLTest, AShadowedSpotLightIsDarkWhereItsMapSeesSomethingNearer)
{
    // A four-texel shadow map: depth 0 (an occluder right at the light) in the left half, 1
    // (nothing) in the right. ShadowMatrix sends every position to the middle of one half at
    // depth 0.5, so the spot's patch (all four filter taps) is either fully shadowed or fully
    // lit, and lit it matches the unshadowed spot.
    Ref<Texture2D> map = new Texture2D();
    ASSERT_TRUE(map->create(4, 1, FormatR32F));
    map->bind();
    TextureState nearest;
    nearest.magFilter = nearest.minFilter = FilterNearest;
    nearest.wrapS = nearest.wrapT = WrapClampToEdge;
    map->setTextureState(nearest);
    const float depths[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    map->uploadData(depths);
    map->unbind();

    const float unshadowed = floorPatch(draw(SpotLightKind), SpotLightKind);
    Light* spot = scene->lights[scene->kindStart[SpotLightKind]];
    spot->castsShadow = true;
    spot->shadowMap = map.get();
    // The ranges are fixed at initiation: initiate again so the spot moves to the shadowed part.
    ASSERT_TRUE(scene->initiateLights());
    ASSERT_EQ(scene->firstShadowed[SpotLightKind], 0);
    const struct { const char* name; float u; bool lit; } cases[] = {
        {"map sees nothing nearer", 0.75f, true},
        {"map sees an occluder", 0.25f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float toTexel[16] = {0, 0, 0, c.u, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 1};
        std::copy(toTexel, toTexel + 16, spot->shadowMatrix);
        const Frame frame = draw(SpotLightKind);
        writeFrame(frame, std::string("shadowed-spot-") + (c.lit ? "lit" : "occluded"));
        const float patch = floorPatch(frame, SpotLightKind);
        if (c.lit)
            EXPECT_NEAR(patch, unshadowed, unshadowed * 0.02f);
        else
            EXPECT_EQ(patch, 0.0f);
    }
}

TEST_F(DeferredLightingGLTest, LightParticlesGlowAtPointAndCubeLightsOnly)
{
    // With particles on, the texel at a point or cube light's position brightens by the sprite;
    // the spot light gets none.
    const struct { int kind; float x, y, z; bool glows; } cases[] = {
        {PointLightKind, -6.5f, 1.5f, -3.0f, true},
        {CubeLightKind, 0.0f, 1.0f, -4.0f, true},
        {SpotLightKind, 0.0f, 5.0f, 3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindNames[c.kind]);
        scene->drawLightParticles = false;
        const Frame plain = draw(c.kind);
        int px = 0, py = 0;
        pixelOf(c.x, c.y, c.z, px, py); // the projection is the frame's
        const float without = plain.luminance(px, py);
        scene->drawLightParticles = true;
        const Frame frame = draw(c.kind);
        const float with = frame.luminance(px, py);
        if (c.glows) {
            EXPECT_GT(with, without + 0.1f);
            writeFrame(frame, std::string("particles-") + kindNames[c.kind]);
        } else {
            EXPECT_EQ(with, without);
        }
    }
}
