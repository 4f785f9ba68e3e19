// The deferred renderer's light bookkeeping without a context: which nodes are lights, the
// stable sort by kind (shadow casters last within a kind), kindStart and firstShadowed, and the
// 48-byte record each kind becomes for a given view.
#include "core/Matrix.h"
#include "deferred/LightList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// "p" point, "s" spot, "d" directional, "a" area, "l" linear, "c" cube, "m" ambient,
// "j" projective; a following "*" casts shadows. Names carry the scene order: "s2" is the
// second light of the list.
Ref<Light> makeLight(char code)
{
    const float white[3] = {1, 1, 1};
    switch (code) {
    case 'd': return new DirectionalLight(white, 1);
    case 'p': return new PointLight(white, 1, 5);
    case 's': return new SpotLight(white, 1, 5, 0.5f, 0.1f);
    case 'a': return new AreaLight(white, 1, 5);
    case 'l': return new LinearLight(white, 1, 5, 2);
    case 'c': return new CubeLight(white, 1, 5);
    case 'm': return new AmbientLight(white, 1);
    default: return new ProjectiveLight(white, 1, 5, 40, 0.5f, 0.1f, 1, nullptr);
    }
}

// Builds the lights as siblings under a group and answers them in scene order.
std::vector<Ref<Light>> makeLights(const std::string& codes, Group* root)
{
    std::vector<Ref<Light>> made;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == '*')
            continue;
        Ref<Light> light = makeLight(codes[i]);
        light->castsShadow = i + 1 < codes.size() && codes[i + 1] == '*';
        light->name = std::string(1, codes[i]) + std::to_string(made.size());
        addChild(root, light.get(), true);
        made.push_back(light);
    }
    return made;
}

std::string names(const std::vector<Light*>& lights)
{
    std::string text;
    for (const Light* light : lights)
        text += (text.empty() ? "" : " ") + light->name + (light->castsShadow ? "*" : "");
    return text;
}

template <size_t N>
std::string ints(const int32_t (&values)[N])
{
    std::ostringstream text;
    for (size_t i = 0; i < N; ++i)
        text << (i ? " " : "") << values[i];
    return text.str();
}

} // namespace

TEST(LightListTest, SortAndRangesByKindWithShadowCastersLast)
{
    const struct {
        const char* name;
        const char* lights;
        const char* sorted;
        const char* kindStart;     // k = 0..8
        const char* firstShadowed; // k = 0..7
    } cases[] = {
        {"one ambient", "m", "m0", "0 0 0 0 0 0 0 1 1", "-1 -1 -1 -1 -1 -1 -1 -1"},
        {"every kind backwards", "jmclaspd", "d7 p6 s5 a4 l3 c2 m1 j0", "0 1 2 3 4 5 6 7 8",
         "-1 -1 -1 -1 -1 -1 -1 -1"},
        {"scene order kept within a kind", "p s p s p", "p0 p2 p4 s1 s3", "0 0 3 5 5 5 5 5 5",
         "-1 -1 -1 -1 -1 -1 -1 -1"},
        {"shadow casters after the others, each group in order", "s*ss*s", "s1 s3 s0* s2*",
         "0 0 0 4 4 4 4 4 4", "-1 -1 2 -1 -1 -1 -1 -1"},
        {"all spots cast shadows", "s*s*", "s0* s1*", "0 0 0 2 2 2 2 2 2", "-1 -1 0 -1 -1 -1 -1 -1"},
        {"a shadowed point has a range of its own", "p*m", "p0* m1", "0 0 1 1 1 1 1 2 2",
         "-1 0 -1 -1 -1 -1 -1 -1"},
        {"gaps in the kinds", "jd", "d1 j0", "0 1 1 1 1 1 1 1 2", "-1 -1 -1 -1 -1 -1 -1 -1"},
        {"projective casters after plain ones", "j*jc", "c2 j1 j0*", "0 0 0 0 0 0 1 1 3",
         "-1 -1 -1 -1 -1 -1 -1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Group> root = new Group();
        std::string codes;
        for (const char* p = c.lights; *p; ++p)
            if (*p != ' ')
                codes += *p;
        std::vector<Ref<Light>> made = makeLights(codes, root.get());
        std::vector<Light*> lights = collectLights(root.get());
        sortLights(lights);
        int32_t kindStart[9], firstShadowed[8];
        lightRanges(lights, kindStart, firstShadowed);
        EXPECT_EQ(names(lights), c.sorted);
        EXPECT_EQ(ints(kindStart), c.kindStart);
        EXPECT_EQ(ints(firstShadowed), c.firstShadowed);
        unlinkTree(root.get()); // no scene here to break the parent/child cycles
    }
}

TEST(LightListTest, CollectsEveryLightDepthFirstEnabledOrNot)
{
    // root { g { p0 (disabled) { m1 } }, s2 }, camera, group without lights
    const float white[3] = {1, 1, 1};
    Ref<Group> root = new Group();
    Ref<Group> group = new Group();
    Ref<Light> p0 = new PointLight(white, 1, 1), m1 = new AmbientLight(white, 1);
    Ref<Light> s2 = new SpotLight(white, 1, 1, 0.5f, 0.1f);
    p0->enabled = false;
    addChild(root.get(), group.get(), true);
    addChild(group.get(), p0.get(), true);
    addChild(p0.get(), m1.get(), true);
    addChild(root.get(), s2.get(), true);
    addChild(root.get(), new Group(), true);
    std::vector<Light*> lights = collectLights(root.get());
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[0], p0.get());
    EXPECT_EQ(lights[1], m1.get());
    EXPECT_EQ(lights[2], s2.get());
    EXPECT_TRUE(collectLights(nullptr).empty());
    unlinkTree(root.get());
}

TEST(LightListTest, RecordsByKindInViewSpace)
{
    // View: the world turned a quarter about Y and moved 10 back, so view and world differ in
    // both direction and position. Every light sits at world (1, 2, 3) with +Z along world -Y.
    float view[16], turn[16], move[16];
    mat4RotationY(1.5707963f, turn);
    mat4Translation(0, 0, -10, move);
    mat4Multiply(move, turn, view);
    const float world[16] = {1, 0, 0, 1, 0, 0, -1, 2, 0, 1, 0, 3, 0, 0, 0, 1};
    const float worldPosition[3] = {1, 2, 3}, worldDown[3] = {0, -1, 0};
    float viewPosition[3], viewDown[3], viewEnd[3];
    mat4TransformPoint(view, worldPosition, viewPosition);
    mat4TransformVector(view, worldDown, viewDown);
    const float worldEnd[3] = {1, 2 - 4, 3}; // local (0, 0, range 4)
    mat4TransformPoint(view, worldEnd, viewEnd);

    const float col[3] = {0.5f, 0.25f, 1.0f};
    struct Expected { float position[3], normal[3], extra[3]; };
    const struct {
        const char* name;
        Ref<Light> light;
        Expected expected;
    } cases[] = {
        {"directional: world direction", new DirectionalLight(col, 2),
         {{0, -1, 0}, {0, 0, 1}, {0, 0, 0}}},
        {"point", new PointLight(col, 2, 4),
         {{viewPosition[0], viewPosition[1], viewPosition[2]}, {4, 4, 4}, {0, 0, 0}}},
        {"spot: cosines, range, view direction", new SpotLight(col, 2, 4, 0.5f, 0.2f),
         {{viewPosition[0], viewPosition[1], viewPosition[2]},
          {std::cos(0.5f), std::cos(0.3f), 4},
          {viewDown[0], viewDown[1], viewDown[2]}}},
        {"linear: range, length, end point", new LinearLight(col, 2, 4, 1.5f),
         {{viewPosition[0], viewPosition[1], viewPosition[2]}, {4, 1.5f, 0},
          {viewEnd[0], viewEnd[1], viewEnd[2]}}},
        {"ambient: colour only", new AmbientLight(col, 2),
         {{viewPosition[0], viewPosition[1], viewPosition[2]}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(world, world + 16, c.light->transform.worldMatrix);
        std::copy(worldPosition, worldPosition + 3, c.light->transform.worldPosition);
        float record[LightRecordFloats];
        lightRecord(*c.light, view, record);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(record[i], c.expected.position[i], 1e-5f) << "position " << i;
            EXPECT_NEAR(record[3 + i], c.expected.normal[i], 1e-5f) << "parameters " << i;
            EXPECT_NEAR(record[6 + i], col[i] * 2, 1e-6f) << "colour " << i;
            EXPECT_NEAR(record[9 + i], c.expected.extra[i], 1e-5f) << "extra " << i;
        }
    }
}

TEST(LightListTest, ProjectiveTextureMatrixTakesTheLightAxisToThePictureCentre)
{
    // Whatever the view, a point on the light's +Z axis lands in the middle of the picture
    // (0.5, 0.5 after the divide), and the edge of the 90 degree frustum on the biased edge.
    float view[16];
    mat4Translation(2, -1, -6, view);
    const float white[3] = {1, 1, 1};
    Ref<ProjectiveLight> light = new ProjectiveLight(white, 1, 10, 90, 0.5f, 0.1f, 1, nullptr);
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(world, world + 16, light->transform.worldMatrix);
    light->transform.worldPosition[1] = 3;
    float record[LightRecordFloats];
    lightRecord(*light, view, record);
    // The picture goes out along +Z, where the light's cone points.
    for (float x : {0.0f, 5.0f}) {
        const float local[4] = {x, 3, 5, 1};
        float viewPoint[3], out[4] = {0, 0, 0, 0};
        mat4TransformPoint(view, local, viewPoint);
        const float p[4] = {viewPoint[0], viewPoint[1], viewPoint[2], 1};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[r] += light->textureMatrix[4 * r + k] * p[k];
        EXPECT_NEAR(out[0] / out[3], x == 0 ? 0.5f : 0.25f, 1e-4f) << x;
        EXPECT_GT(out[3], 0.0f) << x;
        EXPECT_NEAR(out[1] / out[3], 0.5f, 1e-4f) << x;
    }
}
