// The town at dusk through a part's whole frame path: the town, one copy of every building kind
// placed from a scene text round the square, lamps, moonlight and the dusk ambient, the skyline
// drawn in the overlay step, and the blit engine's composite; a glowing worm round the fountain
// and a clock tube arching over the square in the G-buffer, a particle burst above it after the
// skyline. Three cameras (over the square, down in a street looking out over the roofs, level
// towards the dusk glow) are written as PNG ("frames/town_*.png") and checked: no GL error,
// nothing missing, a picture with contrast, and the skyline adding light only where the scene
// has no surface nearer than its ring.
#include "parts/TownWorld.h"

#include "scene/lwsc/LightwaveSceneFixtures.h"
#include "deferred/DeferredWorld.h"
#include "core/Matrix.h"
#include "effects/EffectFixtures.h"
#include "effects/EffectScenery.h"
#include "effects/ShapeExtrude.h"
#include "effects/Worm.h"
#include "post/PostWorld.h"
#include "rend/RenderNames.h"
#include "rend/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int frameWidth = 640, frameHeight = 360;

// A demo part's frame in small: the town under its detail material, the skyline kept out of the
// graph and drawn after the lights with the overlay state (additive, no depth test, no
// culling), centred on the camera before every frame; then the forward burst, shown only for
// its own draw so the G-buffer pass never sees it.
struct TownScene : DeferredScene {
    ~TownScene() override { unlinkTree(skyline.get()); } // outside the graph: ours to unlink
    Ref<Scene> createScene() override { return built; }

    void update(float time, float frameTime) override
    {
        DeferredScene::update(time, frameTime);
        moveSkyline(skyline.get(), camera->transform.worldPosition);
    }

    void renderOverlay(Device* device, const float*, float) override
    {
        pushOverlayStates(device);
        if (drawSkyline)
            scene->renderNode(skyline.get());
        burst->enabled = true;
        scene->renderNode(burst.get());
        burst->enabled = false;
        stateSet->popRasterizerState();
        stateSet->popDepthStencilState();
        stateSet->popBlendState();
    }

    Ref<Scene> built;
    Ref<Material> skyline;
    Ref<Material> burst;
    bool drawSkyline = true;
    float detailParams[2] = {8.0f, 0.6f};
    float effectTime = 0.35f; // the burst's and the tube's clock
    float uvwScale[3] = {1.0f, 1.0f, 2.0f};
    Ref<Worm> worm;
    Ref<ShapeExtrude> tube;
    Ref<ParticleSystem> particles;
};

// The effects in the square: the intro's worm (16 sides, 12 rings a unit) thickened to be seen
// from the rooftops, circling the fountain; a clock tube (9-point profile) arching from the
// well towards the cross; a burst of 300 above the fountain.
bool addEffects(TownScene& town, Node* root)
{
    bool bound = true, all = true;
    const char* const wormTextures[6] = {"detail01", "detail01", "detail01-dot3", "detail01",
                                         "detail02", "detail02-dot3"};
    Ref<Material> wormMaterial = effectscenery::tubeMaterial(
        programRegistry().find("qlx/worms"), wormTextures, town.detailParams, bound);
    all = all && bound;
    town.worm = new Worm;
    town.worm->setShape(1, 1, 1, 1, 1, 1, 0.18f);
    town.worm->sides = 16;
    town.worm->ringsPerUnit = 12;
    town.worm->setTiling(1, 4);
    town.worm->path = new FunctionWormPath([](float t) {
        return Vec3(30 + 5.5f * std::cos(0.5f * t), 0.3f + 0.15f * std::sin(3 * t),
                    141 + 5.5f * std::sin(0.5f * t));
    });
    if (!town.worm->create(8))
        return false;
    town.worm->update(8, 9);
    addChild(root, wormMaterial.get(), true);
    addChild(wormMaterial.get(),
             effectscenery::effectModel(wormMaterial->program.get(), *town.worm->mesh).get(), true);

    const char* const tubeTextures[6] = {"con006-diff", "con006-spec", "con006-dot3", "black",
                                         "detail02", "detail02-dot3"};
    Ref<Material> tubeMaterial = effectscenery::tubeMaterial(
        programRegistry().find("qlx/wobler"), tubeTextures, town.detailParams, bound,
        &town.effectTime, town.uvwScale);
    all = all && bound;
    town.tube = new ShapeExtrude;
    town.tube->ringsPerUnit = 12;
    town.tube->setTiling(1.0f, 0.25f);
    addClockProfile(*town.tube);
    town.tube->addSegment(new FunctionShapePath(
                              [](float t) {
                                  return Vec3(42 - 3.5f * t, 0.5f + 9 * std::sin(0.39f * t),
                                              150 - 2.8f * t);
                              },
                              0.3f),
                          0, 8);
    if (!town.tube->build())
        return false;
    town.tube->map();
    town.tube->update(8);
    town.tube->unmap();
    addChild(root, tubeMaterial.get(), true);
    addChild(tubeMaterial.get(),
             effectscenery::effectModel(tubeMaterial->program.get(), *town.tube->mesh).get(), true);

    std::vector<ParticleSeed> seeds;
    seedBurst(seeds, 300, 4.0f, 0.0f, 8.0f, Vec3(30, 9, 141));
    town.particles = makeParticles(seeds, 24.0f);
    town.burst = effectscenery::particleNode(programRegistry().find("qlx/particle"),
                                             *town.particles, &town.effectTime, town.projCoeffs,
                                             town.targetTexelSize, bound);
    all = all && bound;
    town.burst->enabled = false; // drawn by the overlay only
    addChild(root, town.burst.get(), true);
    return all;
}

// Where the scene file puts the landmarks: round the square (centre 30, 141), fronts (-z at
// heading 0) towards the square's middle; a second layer of the guild hall that must place
// nothing, and a "Building12" that counts as a guild hall.
std::string landmarkScene()
{
    using namespace lwsc;
    struct Object { const char* layer; const char* file; const char* x; const char* z; const char* h; };
    const Object objects[] = {
        {"1", "Building1.lwo", "21", "154", "0"},
        {"2", "Building1.lwo", "0", "0", "0"},
        {"1", "Building2.lwo", "40", "156", "-0.35"},
        {"1", "Building3.lwo", "46", "131", "-1.5707964"},
        {"1", "Building4.lwo", "14", "134", "1.5707964"},
        {"1", "Building12.lwo", "-4", "141", "1.5707964"},
    };
    std::string body;
    int id = 0;
    for (const Object& o : objects)
        body += std::string("LoadObjectLayer ") + o.layer + " 1000000" + std::to_string(id++)
                + " Objects/Town/" + o.file + "\nObjectMotion\n" + stillMotion(o.x, "0", o.z, o.h)
                + "\n";
    return scene(body);
}

bool buildTownScene(TownScene& town)
{
    Program* geometry = programRegistry().find("qlx/geometry_dot3");
    if (!geometry)
        return false;
    Ref<Group> root = new Group();
    MaterialBuilder builder;
    builder.begin(false, true);
    builder.setProgram(geometry);
    if (!builder.addVector2("detailParams", town.detailParams))
        return false;
    Ref<Material> detail = builder.finish();
    addChild(root.get(), detail.get(), true);
    if (!buildTown(geometry, detail.get()))
        return false;
    Ref<LightwaveSceneLoader> loader = new LightwaveSceneLoader(100.0f);
    const std::string text = landmarkScene();
    if (!loader->openFromText(text.data(), text.size(), "town.lws"))
        return false;
    for (int k = 1; k <= 4; ++k)
        if (!buildBuildings(k, collectPlacements("Building" + std::to_string(k), loader->getItems()),
                            geometry, detail.get()))
            return false;

    // Dusk: a cold blue-violet sky light and a low moon; warm lamps round the square and down the
    // street that runs south from it.
    const float dusk[3] = {0.45f, 0.42f, 0.8f}, moon[3] = {0.55f, 0.6f, 1.0f};
    const float amber[3] = {1.0f, 0.62f, 0.28f}, orange[3] = {1.0f, 0.45f, 0.15f};
    const float down[3] = {0, -1, 0}, moonward[3] = {-0.5f, -0.6f, 0.6f};
    struct Placed { Ref<Light> light; float x, y, z; const float* axis; };
    const Placed placed[] = {
        {new AmbientLight(dusk, 0.25f), 0, 0, 0, down},
        {new DirectionalLight(moon, 0.12f), 0, 50, 0, moonward},
        {new PointLight(amber, 40.0f, 16.0f), 21, 4.5f, 145, down},
        {new PointLight(amber, 40.0f, 16.0f), 38, 4.5f, 146, down},
        {new PointLight(orange, 30.0f, 14.0f), 40, 4.0f, 128, down},
        {new PointLight(amber, 30.0f, 14.0f), 20, 4.0f, 127, down},
        {new PointLight(amber, 25.0f, 12.0f), 30, 4.5f, 110, down},
        {new SpotLight(orange, 120.0f, 30.0f, 0.5f, 0.2f), 30, 14.0f, 141, down},
    };
    for (const Placed& p : placed) {
        deferredworld::placeLight(p.light.get(), p.x, p.y, p.z, p.axis);
        addChild(root.get(), p.light.get(), true);
    }

    // Over the square from the south, down in the street south of it looking north-east over
    // the roofs, and level from high over the square towards the dusk glow (+x). A camera looks down its -Z: its +Z points back at the eye.
    const struct { float eye[3]; float back[3]; } views[] = {
        {{30, 24, 96}, {0, 0.25f, -1}},
        {{31, 1.8f, 100}, {-0.45f, -0.12f, -1}},
        {{30, 30, 150}, {-1, -0.05f, 0.3f}},
    };
    for (const auto& view : views) {
        Ref<Camera> camera = new Camera(50.0f, 0.1f, 512.0f);
        deferredworld::placeLight(camera.get(), view.eye[0], view.eye[1], view.eye[2], view.back);
        addChild(root.get(), camera.get(), true);
        town.cameras.push_back(camera);
    }
    town.camera = town.cameras.front();

    town.skyline = buildSkyline(nullptr, town.projCoeffs, town.targetTexelSize);
    if (!town.skyline || !addEffects(town, root.get()))
        return false;
    town.built = new Scene(root.get());
    town.built->cacheStaticTransforms();
    return true;
}

struct TownFrameWorld {
    ~TownFrameWorld()
    {
        if (town)
            town->terminate();
        town = nullptr;
        device = nullptr;
        clearRegistries();
    }
    bool ready()
    {
        if (!gl.ok()
            || !townworld::loadTownContent(HALCYON_DATA, frameWidth, frameHeight,
                                           {"qlx/worms", "qlx/wobler", "qlx/particle"},
                                           {"detail01", "detail01-dot3"}))
            return false;
        device = new Device();
        town = new TownScene();
        return buildTownScene(*town)
            && postworld::preparePartFrame(gl, *town, frameWidth, frameHeight);
    }
    void frame()
    {
        device->resetDevice();
        town->update(0.0f, 0.0f);
        town->render(device.get(), 0.0f, 0.0f);
    }

    GLTestContext gl{4, 3, frameWidth, frameHeight};
    Ref<Device> device;
    Ref<TownScene> town;
};

std::vector<float> readDepth()
{
    auto* texture = static_cast<Texture2D*>(textureRegistry().find("backbuffer_depth"));
    std::vector<float> depth(size_t(texture->width) * texture->height);
    texture->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    texture->unbind();
    return depth;
}

double luminanceDeviation(const std::vector<uint8_t>& rgba)
{
    double sum = 0, squares = 0;
    const size_t count = rgba.size() / 4;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const double l = 0.2126 * rgba[i] + 0.7152 * rgba[i + 1] + 0.0722 * rgba[i + 2];
        sum += l;
        squares += l * l;
    }
    const double mean = sum / double(count);
    return std::sqrt(std::max(0.0, squares / double(count) - mean * mean));
}

} // namespace

TEST(TownFramesGLTest, TownAtDuskWithTheSkylineBehindIt)
{
    TownFrameWorld world;
    ASSERT_TRUE(world.ready()) << world.gl.logText();
    TownScene& town = *world.town;
    BlitEngine& blit = *town.blitEngine;
    postworld::partLook(blit, 0.015f, 40.0f, 30.0f, 200.0f);
    postworld::configure(blit, postworld::configurations[1]); // glow

    const char* const names[] = {"town_square", "town_street", "town_skyline"};
    for (size_t c = 0; c < town.cameras.size(); ++c) {
        SCOPED_TRACE(names[c]);
        town.camera = town.cameras[c];

        town.drawSkyline = false;
        world.frame();
        const std::vector<float> without = postworld::readTexture("light_accumulation");
        town.drawSkyline = true;
        world.frame();
        const std::vector<float> with = postworld::readTexture("light_accumulation");
        const std::vector<float> depth = readDepth();
        const std::vector<uint8_t> picture = postworld::readBackbuffer(frameWidth, frameHeight);
        postworld::writePNG(names[c], frameWidth, frameHeight, picture, "frames");

        // The skyline adds light over the open sky and nowhere on the town: surfaces nearer
        // than its ring (280 m at the nearest) keep exactly what the lights gave them.
        float projection[16], inverse[16];
        std::copy(town.camera->projection, town.camera->projection + 16, projection);
        mat4Inverse(projection, inverse);
        size_t sky = 0, skyLit = 0, near = 0, nearChanged = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const size_t i = size_t(y) * frameWidth + x;
                const float added = with[i * 4] + with[i * 4 + 1] + with[i * 4 + 2]
                                    - without[i * 4] - without[i * 4 + 1] - without[i * 4 + 2];
                if (depth[i] >= 1.0f) {
                    ++sky;
                    skyLit += added > 1e-4f;
                    continue;
                }
                float p[3];
                viewPositionOfTexel(inverse, x, y, frameWidth, frameHeight, depth[i], p);
                const float distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (distance < 250.0f) {
                    ++near;
                    nearChanged += std::fabs(added) > 1e-6f;
                }
            }
        EXPECT_GT(sky, size_t(frameWidth * frameHeight / 20)) << "the view shows sky";
        EXPECT_GT(skyLit, sky * 9 / 10) << "the skyline covers the open sky";
        EXPECT_GT(near, size_t(frameWidth * frameHeight / 3)) << "the view shows the town";
        EXPECT_EQ(nearChanged, 0u) << "the skyline never draws over the town";
        EXPECT_GT(luminanceDeviation(picture), 12.0) << "the picture is not flat";
    }
    EXPECT_FALSE(hasGLErrorLine(world.gl.logText())) << world.gl.logText();
    EXPECT_EQ(world.gl.logText().find("missing"), std::string::npos) << world.gl.logText();
}

// What a material lets glow reaches the light target once, through the ambient light: with a
// white "emissive" on every town material each town surface gains its albedo times the
// material's gain of 2, and the empty sky gains nothing.
TEST(TownFramesGLTest, EmissionAddsAlbedoTimesGlowOnce)
{
    TownFrameWorld world;
    ASSERT_TRUE(world.ready()) << world.gl.logText();
    TownScene& town = *world.town;
    // Only the town: the worm glows by its own rule and the tube never does.
    std::vector<Material*> townMaterials;
    Program* geometry = programRegistry().find("qlx/geometry_dot3");
    std::vector<Node*> pending = {town.built->root.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node* child = node->firstChild.get(); child; child = child->nextSibling.get())
            pending.push_back(child);
        auto* material = dynamic_cast<Material*>(node);
        if (!material || material == town.burst.get())
            continue;
        if (material->program.get() != geometry)
            material->enabled = false;
        else if (material->samplerSet)
            townMaterials.push_back(material);
    }
    world.frame();
    const std::vector<float> dark = postworld::readTexture("light_accumulation");
    const std::vector<float> albedo = postworld::readTexture("diffuse_specular");
    const std::vector<float> depth = readDepth();

    Ref<Texture2D> white = new Texture2D();
    ASSERT_TRUE(white->create(1, 1, lookupFormat("rgba_8888")));
    const uint8_t texel[4] = {255, 255, 255, 255};
    white->bind();
    white->uploadData(texel);
    white->generateMipMaps();
    white->unbind();
    const int32_t unit = geometry->findSampler("emissive")->unit;
    size_t swapped = 0;
    for (Material* material : townMaterials)
        for (SamplerBinding& binding : material->samplerSet->entries)
            if (binding.unit == unit) {
                binding.texture = white.get();
                ++swapped;
            }
    ASSERT_GT(swapped, 20u);
    world.frame();
    const std::vector<float> lit = postworld::readTexture("light_accumulation");

    size_t surfaces = 0, off = 0, skyChanged = 0;
    for (size_t i = 0; i < depth.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const float added = lit[i * 4 + c] - dark[i * 4 + c];
            if (depth[i] >= 1.0f) {
                skyChanged += std::fabs(added) > 1e-6f;
                continue;
            }
            ++surfaces;
            off += std::fabs(added - 2.0f * albedo[i * 4 + c]) > 0.01f + 0.02f * albedo[i * 4 + c];
        }
    EXPECT_GT(surfaces, depth.size());
    EXPECT_LT(off, surfaces / 200) << "albedo × 2 on (nearly) every surface texel";
    EXPECT_EQ(skyChanged, 0u);
    EXPECT_FALSE(hasGLErrorLine(world.gl.logText())) << world.gl.logText();
}
