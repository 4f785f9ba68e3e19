// The effect programs of the built content on a real context: each declares exactly the
// uniforms, samplers and vertex inputs its material and mesh bind, and each effect drawn once
// through the deferred frame (a worm, a growing tube, tentacle ribbons, a copper blob into the
// G-buffer; a particle burst and rain added after the lights) covers pixels in its own colour,
// leaves no log line and no NaN. The worm glows with no light but the ambient one; particles
// behind a wall stay hidden. The town's watch tower is captured into voxel cubes at three sizes
// and once blown apart. Frames go to build/effect-frames/ as PNG for a person to look at.
#include "deferred/DeferredWorld.h"
#include "effects/EffectFixtures.h"
#include "effects/EffectScenery.h"

#include "ImageWriter.h"
#include "effects/Flagellum.h"
#include "effects/InstancedVoxels.h"
#include "effects/VoxelCapture.h"
#include "rend/RAWMeshLoader.h"
#include "effects/ParticleSystem.h"
#include "core/Rng.h"
#include "effects/ShapeExtrude.h"
#include "effects/Worm.h"
#include "support/GLTestContext.h"
#include "support/TrimmedContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sys/stat.h>

using namespace deferredworld;

namespace {

const int frameWidth = 320, frameHeight = 180;

using Names = std::set<std::string>;
const Names tubeSamplers = {"diffuse", "specular", "bump", "emissive", "detail", "detailbump"};
const Names meshInputs = {"POSITION", "NORMAL", "TEXCOORD"};
const Names forwardUniforms = {"time", "projCoeffs", "viewport"};
const Names voxelSamplers = {"diffuse", "specular", "bump",      "emissive",
                             "detail",  "detailbump", "instanceData"};
const Names cubeInputs = {"POSITION", "NORMAL", "TANGENT", "TEXCOORD"};
const Names forwardSamplers = {"particle", "depth"};

// What each program declares besides the standard matrices the device fills in.
const struct {
    const char* program;
    Names uniforms, samplers, inputs;
} declarations[] = {
    {"qlx/worms", {"detailParams"}, tubeSamplers, meshInputs},
    {"qlx/wobler", {"time", "detailParams", "uvwScale"}, tubeSamplers, meshInputs},
    {"qlx/flagellum", {}, {"diffuse", "specular", "emissive", "bump"}, meshInputs},
    {"qlx/particle", forwardUniforms, forwardSamplers, {"POSITION", "NORMAL", "TANGENT"}},
    {"qlx/rain", forwardUniforms, forwardSamplers, {"POSITION", "NORMAL", "COLOR", "TANGENT"}},
    {"qlx/cparticle", forwardUniforms, {"particle", "depth", "stars_color_lut", "decaylut"},
     {"POSITION", "TANGENT"}},
    {"qlx/vs_draw", {"detailParams"}, voxelSamplers, cubeInputs},
    {"qlx/vs_draw2", {"detailParams", "distortPos", "distortAmount"}, voxelSamplers, cubeInputs},
    {"qlx/cubegrid", {"detailParams", "uvwScale"}, tubeSamplers, {"POSITION", "NORMAL"}},
};

// Every render target, the deferred lights and the effect programs, and the textures the
// effect materials bind.
bool loadEffectContent(int width, int height)
{
    const Names textures = {"pointlight", "cubemaps/viruslight", "detail01", "detail01-dot3",
                            "detail02", "detail02-dot3", "con006-diff", "con006-spec",
                            "con006-dot3", "black", "white", "gray", "default-dot3",
                            "crate-diff", "crate-spec", "crate-dot3", "stars_color_lut",
                            "decaylut"};
    return loadTrimmedContent(
        HALCYON_DATA, width, height,
        [](const std::string& name) {
            if (name.rfind("deferred/", 0) == 0 || name == "qlx/voxelscape")
                return true;
            for (const auto& d : declarations)
                if (name == d.program)
                    return true;
            return false;
        },
        [&](const std::string& name) { return textures.count(name) > 0; },
        [](const std::string& name) { return name == "cubes"; });
}

struct Frame {
    std::vector<float> rgba;

    const float* at(int x, int y) const { return &rgba[(size_t(y) * frameWidth + x) * 4]; }
    int nonFinite() const
    {
        return int(std::count_if(rgba.begin(), rgba.end(), [](float v) { return !std::isfinite(v); }));
    }
};

// Where a frame differs from a reference: how many pixels, and the summed difference.
struct Change {
    int pixels = 0;
    float sum[3] = {0, 0, 0};
};

Change changeFrom(const Frame& reference, const Frame& frame, int x0 = 0, int y0 = 0,
                  int x1 = frameWidth, int y1 = frameHeight)
{
    Change change;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float* a = reference.at(x, y);
            const float* b = frame.at(x, y);
            float largest = 0;
            for (int c = 0; c < 3; ++c) {
                change.sum[c] += b[c] - a[c];
                largest = std::max(largest, std::fabs(b[c] - a[c]));
            }
            change.pixels += largest > 0.01f;
        }
    return change;
}

// The deferred frame with a forward node drawn after the lights under the overlay states: added
// one to one, no depth test or writes, both faces.
struct EffectScene : TestScene {
    void renderOverlay(Device* device, const float*, float) override
    {
        if (!forward)
            return;
        pushOverlayStates(device);
        forward->enabled = true;
        scene->renderNode(forward.get());
        forward->enabled = false;
        device->setVertexArrayObject(nullptr);
    }

    Ref<Node> forward;
    float time = 0;
    float detailParams[2] = {4.0f, 0.6f};
    float uvwScale[3] = {1.0f, 1.0f, 2.0f};
};

class EffectShadersGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(gl);
        ASSERT_TRUE(loadEffectContent(frameWidth, frameHeight)) << gl.logText();
        loadLog = gl.logText();
        device = new Device();
        scene = new EffectScene();
        root = new Group();
        scene->built = new Scene(root.get());
        mkdir(frameDirectory().c_str(), 0755);
        buildStage();
    }
    void TearDown() override
    {
        scene = nullptr;
        root = nullptr;
        device = nullptr;
        clearRegistries();
    }

    static std::string frameDirectory() { return HALCYON_DATA "/../effect-frames"; }

    Program* program(const char* name)
    {
        Program* found = programRegistry().find(name);
        EXPECT_TRUE(found) << name << "\n" << gl.logText();
        return found;
    }

    // A floor, a wall across the middle, a warm point light, a dim ambient light and a camera
    // looking down at the wall from 7 m.
    void buildStage()
    {
        Program* geometry = program("deferred/test_geometry");
        ASSERT_TRUE(geometry);
        const float corner[3] = {-8, 0, 8}, along[3] = {16, 0, 0}, back[3] = {0, 0, -16};
        MeshBuilder floor, wall;
        floor.quad(corner, along, back);
        wall.box(2.4f, 2.0f, 0.3f);
        const struct { MeshBuilder* mesh; Surface surface; float x, y, z; } shapes[] = {
            {&floor, {{0.35f, 0.34f, 0.36f}, 0.04f, 0.4f}, 0, 0, 0},
            {&wall, {{0.55f, 0.5f, 0.45f}, 0.03f, 0.2f}, 0, 1.0f, -1.0f},
        };
        for (const auto& shape : shapes) {
            Ref<Material> material = testMaterial(*scene, geometry, shape.surface);
            addChild(root.get(), material.get(), true);
            setFirstChild(material.get(),
                          meshNode(geometry, *shape.mesh, shape.x, shape.y, shape.z).get());
        }

        const float amber[3] = {1.0f, 0.7f, 0.4f}, dusk[3] = {0.3f, 0.3f, 0.5f};
        const float down[3] = {0, -1, 0};
        point = new PointLight(amber, 12.0f, 10.0f);
        placeLight(point.get(), 1.5f, 3.5f, 2.5f, down);
        ambient = new AmbientLight(dusk, 0.5f);
        placeLight(ambient.get(), 0, 0, 0, down);
        addChild(root.get(), point.get(), true);
        addChild(root.get(), ambient.get(), true);

        Ref<Camera> camera = new Camera(50.0f, 0.3f, 60.0f);
        const float backward[3] = {0, 2.5f, 6.5f};
        placeLight(camera.get(), 0, 3.5f, 6.5f, backward);
        addChild(root.get(), camera.get(), true);
        scene->cameras.push_back(camera);
        scene->camera = camera;
    }

    // A G-buffer material on a tube program with the textures the scenes give it; the clock's
    // tubes also take the time and the texture scale.
    Ref<Material> tubeMaterial(const char* programName, const char* const textures[6],
                               bool wobbles = false)
    {
        bool bound = false;
        Ref<Material> material = effectscenery::tubeMaterial(
            program(programName), textures, scene->detailParams, bound,
            wobbles ? &scene->time : nullptr, wobbles ? scene->uvwScale : nullptr);
        EXPECT_TRUE(bound) << gl.logText();
        return material;
    }

    // A forward material (particles or rain) as the scenes build it, hidden until drawn.
    Ref<Node> forwardNode(const char* programName, ParticleSystem& system,
                          const std::vector<ParticleTexture>& extraTextures = {})
    {
        bool bound = false;
        Ref<Material> material = effectscenery::particleNode(
            program(programName), system, &scene->time, scene->projCoeffs,
            scene->targetTexelSize, bound, extraTextures);
        EXPECT_TRUE(bound) << gl.logText();
        material->enabled = false;
        addChild(root.get(), material.get(), true);
        return Ref<Node>(material.get());
    }

    // A hidden G-buffer material with one model under it.
    Ref<Node> hiddenTube(Ref<Material> material, Ref<Node> model)
    {
        material->enabled = false;
        addChild(root.get(), material.get(), true);
        addChild(material.get(), model.get(), true);
        return Ref<Node>(material.get());
    }

    // The intro's worm (16 sides, 12 rings a unit, 8 long) made thicker, circling the wall.
    Ref<Node> addWorm()
    {
        const char* const textures[6] = {"detail01", "detail01", "detail01-dot3", "detail01",
                                         "detail02", "detail02-dot3"};
        Ref<Material> material = tubeMaterial("qlx/worms", textures);
        worm = new Worm;
        worm->setShape(1, 1, 1, 1, 1, 1, 0.12f);
        worm->sides = 16;
        worm->ringsPerUnit = 12;
        worm->setTiling(1, 4);
        worm->path = new FunctionWormPath([](float t) {
            return Vec3(2.2f * std::cos(0.6f * t), 0.45f + 0.15f * std::sin(2 * t),
                        -1.0f + 1.6f * std::sin(0.6f * t));
        });
        EXPECT_TRUE(worm->create(8));
        worm->update(8, 9);
        return hiddenTube(material,
                          effectscenery::effectModel(material->program.get(), *worm->mesh));
    }

    // A clock tube (the clock scene's 9-point profile, 12 rings a unit, v tiling 0.25) grown
    // three quarters along an arc in front of the wall.
    Ref<Node> addExtrusion()
    {
        const char* const textures[6] = {"con006-diff", "con006-spec", "con006-dot3", "black",
                                         "detail02", "detail02-dot3"};
        Ref<Material> material = tubeMaterial("qlx/wobler", textures, true);
        extrusion = new ShapeExtrude;
        extrusion->ringsPerUnit = 12;
        extrusion->setTiling(1.0f, 0.25f);
        addClockProfile(*extrusion);
        extrusion->addSegment(new FunctionShapePath(
                                  [](float t) {
                                      return Vec3(-2.4f + 0.6f * t, 0.6f + 0.4f * std::sin(0.8f * t),
                                                  0.6f + 0.3f * std::cos(t));
                                  },
                                  0.12f),
                              0, 8);
        EXPECT_TRUE(extrusion->build());
        extrusion->map();
        extrusion->update(6);
        extrusion->unmap();
        return hiddenTube(material,
                          effectscenery::effectModel(material->program.get(), *extrusion->mesh));
    }

    // Three tentacles of 64 points whose heads sweep right to left past a body at
    // (0, 1.2, 0.8), steered as the robot scene steers them: the chains trail behind the heads
    // and are pushed out of the body's sphere.
    Ref<Node> addFlagellum()
    {
        MaterialBuilder builder;
        builder.begin(true, false);
        builder.setProgram(program("qlx/flagellum"));
        const char* const bindings[4][2] = {
            {"diffuse", "white"}, {"specular", "white"}, {"emissive", "gray"}, {"bump", "default-dot3"}};
        for (const auto& b : bindings)
            EXPECT_TRUE(builder.addTexture(b[0], b[1])) << b[0];
        Ref<Material> material = builder.finish();
        flagellum = new Flagellum;
        EXPECT_TRUE(flagellum->create(3, 64));
        flagellum->sphereCentre = Vec3(0, 1.2f, 0.8f);
        flagellum->sphereRadius = 0.45f;
        const auto headAt = [](int i, int frame) {
            const float f = float(frame);
            return Vec3(2.2f - 0.05f * f, 0.8f + 0.3f * float(i) + 0.2f * std::sin(0.15f * f + float(i)),
                        0.8f + 0.25f * std::cos(0.1f * f + float(i)));
        };
        for (int i = 0; i < 3; ++i)
            flagellum->initStrand(i, Vec3(1, 0, 0), headAt(i, 0), 0.06f, 0.1f);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int frame = 1; frame <= 80; ++frame)
            for (int i = 0; i < 3; ++i) {
                const Vec3 head = headAt(i, frame);
                flagellum->setHead(i, head, strandDirection(head, headAt(i, frame - 1), identity,
                                                            0.1f * float(frame), 0.5f));
            }
        EXPECT_TRUE(flagellum->createMesh());
        flagellum->update();
        return hiddenTube(material,
                          effectscenery::effectModel(material->program.get(), *flagellum->mesh));
    }

    // The clock scene's burst: 200 particles round a point in front of the wall, size 24.
    Ref<Node> addBurst()
    {
        std::vector<ParticleSeed> seeds;
        seedBurst(seeds, 200, 0.4f, 0.0f, 8.0f, Vec3(0.8f, 0.6f, 1.4f));
        burst = makeParticles(seeds, 24.0f);
        return forwardNode("qlx/particle", *burst);
    }

    // The intro's rain over a 6 m square round the wall, each drop's phase set so it is in
    // its last 4 m of the 48 m fall at time 0.
    Ref<Node> addRain()
    {
        rain = new ParticleSystem;
        rain->allocate(2048);
        Rng rng(171717);
        for (ParticleRecord& record : rain->records) {
            record.position.x = rng.next() * 3.0f;
            record.position.z = rng.next() * 3.0f;
            record.velocity.x = rng.next() * 0.1f;
            record.velocity.z = rng.next() * 0.1f;
            record.phase = 44.0f + std::fabs(rng.next()) * 4.0f;
            record.speed = std::fabs(rng.next()) * 8.0f + 1.0f;
            record.position.y = 48.0f;
            record.velocity.y = -1.0f;
            record.size = 24.0f;
            record.death = 100.0f;
        }
        rain->upload();
        return forwardNode("qlx/rain", *rain);
    }

    // Particles at rest on a grid of 1.6 × 1 m at depth z, alive from 0 to 8.
    Ref<Node> addGrid(float z, Ref<ParticleSystem>& system, float size = 24.0f)
    {
        std::vector<ParticleSeed> seeds;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j)
                seeds.push_back({{-0.8f + 0.4f * float(i), 0.6f + 0.4f * float(j), z, 0.0f},
                                 {0, 0, 0, 8.0f}});
        system = makeParticles(seeds, size);
        return forwardNode("qlx/particle", *system);
    }

    // A copper blob as the cube grid hands its surface over: a triangle soup of 24-byte
    // vertices (POSITION and NORMAL only, no indices), each normal the field's gradient,
    // pointing out and of any length. A sphere of 0.7 m in front of the wall; its textures
    // repeat every 0.7 m, so a ball this small still shows them.
    Ref<Node> addCopperBlob()
    {
        const char* const textures[6] = {"con006-diff", "con006-spec", "con006-dot3",
                                         "con006-spec", "detail02",    "detail02-dot3"};
        static const float copperScale[3] = {1.4f, 1.4f, 1.4f};
        bool bound = false;
        Ref<Material> material = effectscenery::tubeMaterial(
            program("qlx/cubegrid"), textures, scene->detailParams, bound, nullptr, copperScale);
        EXPECT_TRUE(bound) << gl.logText();

        const float pi = 3.14159265f, radius = 0.7f;
        const Vec3 centre(0.9f, 0.75f, 0.6f);
        const int rings = 16, sides = 24;
        std::vector<float> soup;
        auto corner = [&](int ring, int side) {
            const float a = pi * float(ring) / rings, b = 2 * pi * float(side) / sides;
            return Vec3(std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b));
        };
        auto add = [&](Vec3 a, Vec3 b, Vec3 c) {
            if (dot(cross(b - a, c - a), a) < 0)
                std::swap(b, c); // counter-clockwise seen from outside
            for (const Vec3& n : {a, b, c}) {
                const Vec3 p = centre + n * radius;
                const Vec3 gradient = n * (2.0f + 1.5f * std::sin(3 * n.x + n.y));
                soup.insert(soup.end(), {p.x, p.y, p.z, gradient.x, gradient.y, gradient.z});
            }
        };
        for (int ring = 0; ring < rings; ++ring)
            for (int side = 0; side < sides; ++side) {
                const Vec3 a = corner(ring, side), b = corner(ring + 1, side),
                           c = corner(ring + 1, side + 1), d = corner(ring, side + 1);
                if (ring > 0)
                    add(a, c, d);
                if (ring < rings - 1)
                    add(a, b, c);
            }
        copperMesh = new Mesh;
        copperMesh->vertexBuffer = new VertexBuffer;
        VertexBuffer& vertices = *copperMesh->vertexBuffer;
        vertices.create();
        vertices.bind();
        vertices.bufferData(StaticDraw, GLsizeiptr(soup.size() * sizeof(float)), soup.data());
        vertices.stride = 24;
        vertices.addAttribute(SemanticPosition, 0, 3);
        vertices.addAttribute(SemanticNormal, 12, 3);
        vertices.unbind();
        Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
            material->program.get(), copperMesh->vertexBuffer.get(), nullptr);
        Ref<VAOModel> model = new VAOModel(array.get());
        const int32_t count = int32_t(soup.size() / 6);
        setFirstChild(model.get(),
                      new ArrayModel(DrawRange{0, 0, count, 0, count - 1, PrimitiveTriangles}));
        return hiddenTube(material, Ref<Node>(model.get()));
    }

    // Draws with the given G-buffer node shown (or none) and the given forward node after the
    // lights, and reads the light target back.
    Frame draw(Node* shown, Node* forward, float time = 0.2f)
    {
        if (!initiated) {
            scene->built->update(0.0f);
            EXPECT_TRUE(scene->initiate()) << gl.logText();
            initiated = true;
        }
        if (shown)
            shown->enabled = true;
        scene->forward = forward;
        scene->time = time;
        device->resetDevice();
        scene->update(time, 0.0f);
        scene->prepareCamera(device.get(), time);
        scene->fillLightBuffer();
        scene->renderGBuffer(device.get());
        scene->renderLights(device.get(), time);
        device->setFramebuffer(nullptr);
        if (shown)
            shown->enabled = false;
        Frame frame;
        frame.rgba.resize(size_t(frameWidth) * frameHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene->lightAccumulation->name);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_FLOAT, frame.rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return frame;
    }

    // Tone mapped (x / (1 + x)), gamma 2.2, top row first; the rectangle (x0, y0) .. (x1, y1)
    // of the frame, each pixel drawn as a square of `zoom`.
    static void writeFrame(const Frame& frame, const std::string& name, int x0 = 0, int y0 = 0,
                           int x1 = frameWidth, int y1 = frameHeight, int zoom = 1)
    {
        const int width = (x1 - x0) * zoom, height = (y1 - y0) * zoom;
        std::vector<uint8_t> pixels(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const float v = std::max(frame.at(x0 + x / zoom, y1 - 1 - y / zoom)[c], 0.0f);
                    const float mapped = std::pow(v / (1.0f + v), 1.0f / 2.2f);
                    pixels[(size_t(y) * width + x) * 3 + c] =
                        uint8_t(std::min(255.0f, mapped * 255.0f + 0.5f));
                }
        EXPECT_TRUE(tools::writePNG(frameDirectory() + "/" + name + ".png", width, height, 3,
                             pixels.data()));
    }

    // The frame, and a close-up (three times larger) of where it differs from the reference.
    static void writeFrames(const Frame& reference, const Frame& frame, const std::string& name)
    {
        writeFrame(frame, name);
        int box[4] = {frameWidth, frameHeight, 0, 0};
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                if (changeFrom(reference, frame, x, y, x + 1, y + 1).pixels) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1), box[3] = std::max(box[3], y + 1);
                }
        if (box[2] > box[0])
            writeFrame(frame, name + "-close", std::max(0, box[0] - 4), std::max(0, box[1] - 4),
                       std::min(frameWidth, box[2] + 4), std::min(frameHeight, box[3] + 4), 3);
    }

    // The screen rectangle (x0, y0, x1, y1) of the wall's front face.
    void wallRectangle(int rectangle[4]) const
    {
        int corners[2][2];
        const float points[2][3] = {{-1.2f, 0.0f, -0.85f}, {1.2f, 2.0f, -0.85f}};
        for (int k = 0; k < 2; ++k) {
            float viewProjection[16], clip[4] = {0, 0, 0, 0};
            mat4Multiply(scene->camera->projection, scene->camera->view, viewProjection);
            const float p[4] = {points[k][0], points[k][1], points[k][2], 1};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    clip[r] += viewProjection[4 * r + c] * p[c];
            corners[k][0] = int((clip[0] / clip[3] * 0.5f + 0.5f) * frameWidth);
            corners[k][1] = int((clip[1] / clip[3] * 0.5f + 0.5f) * frameHeight);
        }
        rectangle[0] = std::max(0, corners[0][0] + 2);
        rectangle[1] = std::max(0, corners[0][1] + 2);
        rectangle[2] = std::min(frameWidth, corners[1][0] - 2);
        rectangle[3] = std::min(frameHeight, corners[1][1] - 2);
    }

    GLTestContext gl{4, 3, 64, 64};
    Ref<Device> device;
    Ref<EffectScene> scene;
    Ref<Group> root;
    Ref<PointLight> point;
    Ref<AmbientLight> ambient;
    Ref<Worm> worm;
    Ref<ShapeExtrude> extrusion;
    Ref<Flagellum> flagellum;
    Ref<ParticleSystem> burst, rain;
    Ref<Mesh> copperMesh;
    bool initiated = false;
    std::string loadLog; // what loading the content wrote (one line a texture)

    // The log after loading: GL errors, missing samplers, compile messages.
    std::string newLog() const { return gl.logText().substr(loadLog.size()); }
};

} // namespace

TEST_F(EffectShadersGLTest, ProgramsDeclareExactlyWhatTheirMaterialsAndMeshesBind)
{
    Names standard;
    for (int32_t i = 0; i < StandardMatrixCount; ++i)
        standard.insert(standardMatrixName(i));
    for (const auto& d : declarations) {
        SCOPED_TRACE(d.program);
        Program* p = program(d.program);
        ASSERT_TRUE(p);
        Names uniforms, samplers, inputs;
        for (const auto& u : p->uniforms)
            if (!standard.count(u.first))
                uniforms.insert(u.first);
        for (const auto& s : p->samplers)
            samplers.insert(s.first);
        for (const auto& a : p->attributes)
            inputs.insert(a.first);
        EXPECT_EQ(uniforms, d.uniforms);
        EXPECT_EQ(samplers, d.samplers);
        EXPECT_EQ(inputs, d.inputs);
    }
    EXPECT_EQ(newLog(), "");
}

TEST_F(EffectShadersGLTest, EachEffectCoversPixelsInItsOwnColour)
{
    struct Case {
        const char* name;
        Ref<Node> node;
        bool forward;
        float time;
        int minimumPixels;
    };
    const Case cases[] = {
        {"worm", addWorm(), false, 0.2f, 300},
        {"extrusion", addExtrusion(), false, 0.2f, 300},
        {"flagellum", addFlagellum(), false, 0.2f, 150},
        {"burst", addBurst(), true, 0.08f, 300},
        {"rain", addRain(), true, 0.2f, 300},
        {"copper", addCopperBlob(), false, 0.2f, 300},
    };
    const Frame stage = draw(nullptr, nullptr);
    writeFrame(stage, "stage");
    ASSERT_EQ(stage.nonFinite(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = c.forward ? draw(nullptr, c.node.get(), c.time)
                                      : draw(c.node.get(), nullptr, c.time);
        writeFrames(stage, frame, c.name);
        EXPECT_EQ(frame.nonFinite(), 0);
        const Change change = changeFrom(stage, frame);
        EXPECT_GE(change.pixels, c.minimumPixels);
        const float r = change.sum[0], g = change.sum[1], b = change.sum[2];
        if (std::string(c.name) == "worm") {
            EXPECT_GT(g, 1.5f * std::max(r, b)) << "green glow: " << r << " " << g << " " << b;
        }
        if (std::string(c.name) == "rain") {
            EXPECT_GT(b, r) << "bluish white: " << r << " " << g << " " << b;
        }
        if (std::string(c.name) == "copper") {
            EXPECT_GT(r, 2.0f * g) << "copper: " << r << " " << g << " " << b;
            EXPECT_GT(g, b) << "copper: " << r << " " << g << " " << b;
        }
    }
    EXPECT_EQ(newLog(), "");
}

TEST_F(EffectShadersGLTest, WormGlowsWithOnlyTheAmbientLight)
{
    Ref<Node> wormNode = addWorm();
    point->enabled = false;
    ambient->intensity = 0.01f;
    const Frame dark = draw(nullptr, nullptr);
    const Frame frame = draw(wormNode.get(), nullptr);
    writeFrames(dark, frame, "worm-dark");
    const Change change = changeFrom(dark, frame);
    EXPECT_GE(change.pixels, 300);
    EXPECT_GT(change.sum[1] / float(std::max(change.pixels, 1)), 0.2f) << "mean green of the glow";
    EXPECT_EQ(newLog(), "");
}

TEST_F(EffectShadersGLTest, ParticlesBehindAWallAreHidden)
{
    Ref<ParticleSystem> behindSystem, frontSystem;
    Ref<Node> behind = addGrid(-2.5f, behindSystem), front = addGrid(1.0f, frontSystem);
    const Frame stage = draw(nullptr, nullptr);
    const Frame hidden = draw(nullptr, behind.get());
    const Frame shown = draw(nullptr, front.get());
    writeFrame(hidden, "particles-behind-wall");
    writeFrame(shown, "particles-before-wall");
    int wall[4];
    wallRectangle(wall);
    ASSERT_GT(wall[2] - wall[0], 20);
    ASSERT_GT(wall[3] - wall[1], 20);
    EXPECT_EQ(changeFrom(stage, hidden, wall[0], wall[1], wall[2], wall[3]).pixels, 0);
    EXPECT_GE(changeFrom(stage, shown, wall[0], wall[1], wall[2], wall[3]).pixels, 100);
    EXPECT_EQ(newLog(), "");
}

TEST_F(EffectShadersGLTest, ParticlesCoolFromWhiteToTheirScenesTint)
{
    // The intro's worm trails (size 24) bio-green, the clock's sparks (size 12) cyan, both white
    // hot just after birth.
    Ref<ParticleSystem> trailSystem, sparkSystem;
    Ref<Node> trail = addGrid(1.0f, trailSystem, 24.0f), spark = addGrid(1.0f, sparkSystem, 12.0f);
    const Frame stage = draw(nullptr, nullptr);
    const struct {
        const char* name;
        Node* node;
        float time;
        float minimum[3]; // of each channel over the largest
    } cases[] = {
        {"trail-born", trail.get(), 0.1f, {0.7f, 0.7f, 0.7f}},
        {"trail", trail.get(), 3.0f, {0, 1, 0}},
        {"spark", spark.get(), 3.0f, {0, 0.6f, 0.6f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = draw(nullptr, c.node, c.time);
        writeFrames(stage, frame, std::string("particles-") + c.name);
        const Change change = changeFrom(stage, frame);
        ASSERT_GE(change.pixels, 30);
        const float largest = std::max({change.sum[0], change.sum[1], change.sum[2]});
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(change.sum[k], c.minimum[k] * largest) << "channel " << k;
        if (c.minimum[0] == 0) {
            EXPECT_LT(change.sum[0], 0.5f * largest) << "red";
        }
    }
    EXPECT_EQ(newLog(), "");
}

// The robot's trails: a ring of sparks on a row in front of the wall, written 0.02 s apart and
// aged as the part ages them. Young sparks glow magenta-white; records never written (zero size
// and life, aged since) and sparks past their showing draw nothing.
TEST_F(EffectShadersGLTest, TrailSparksGlowMagentaWhileYoungAndEmptyRecordsNever)
{
    const auto trailAt = [](float age, int sparks) {
        auto trail = std::make_shared<ParticleTrail>(1);
        trail->system->allocate(ParticleTrail::ringSize);
        for (int k = 0; k < sparks; ++k) {
            trail->age(0.02f);
            trail->emit(0, Vec3(-0.8f + 1.6f * float(k) / float(std::max(sparks - 1, 1)), 0.9f,
                                1.0f));
        }
        trail->age(age);
        trail->system->upload();
        return trail;
    };
    const std::vector<ParticleTexture> luts = {{"stars_color_lut", "stars_color_lut"},
                                               {"decaylut", "decaylut"}};
    const auto young = trailAt(0.1f, 40), old = trailAt(2.0f, 40), empty = trailAt(0.3f, 0);
    Ref<Node> youngNode = forwardNode("qlx/cparticle", *young->system, luts),
              oldNode = forwardNode("qlx/cparticle", *old->system, luts),
              emptyNode = forwardNode("qlx/cparticle", *empty->system, luts);
    const Frame stage = draw(nullptr, nullptr);
    const Frame shown = draw(nullptr, youngNode.get());
    writeFrames(stage, shown, "trail-sparks");
    const Change change = changeFrom(stage, shown);
    EXPECT_GE(change.pixels, 200);
    const float r = change.sum[0], g = change.sum[1], b = change.sum[2];
    EXPECT_GT(r, 1.1f * g) << "magenta-white: " << r << " " << g << " " << b;
    EXPECT_GT(b, 1.1f * g) << "magenta-white: " << r << " " << g << " " << b;
    EXPECT_EQ(changeFrom(stage, draw(nullptr, oldNode.get())).pixels, 0) << "past their showing";
    EXPECT_EQ(changeFrom(stage, draw(nullptr, emptyNode.get())).pixels, 0) << "never written";
    EXPECT_EQ(newLog(), "");
}

// The voxel test scene: the watch tower of the town (the content's "voxeltower", tessellated
// for quarter-metre cells, here at a tenth of its size beside the wall) captured at 1, 2 and 4
// cells per metre of the tower and drawn as crate cubes through the G-buffer under
// "qlx/vs_draw", then at 2 under "qlx/vs_draw2" with the cubes blown away from a point inside
// its shaft. Each halving of the cell gives about four times the records; the cubes stand where
// the tower stands; the distortion moves them. Frames voxels-1, voxels-2, voxels-4 and
// voxels-distorted, each with a close-up.
TEST_F(EffectShadersGLTest, TheTowerAsCubesAtThreeSizesAndBlownApart)
{
    RAWMeshLoader loader;
    Ref<Mesh> tower = loader.load(std::string(HALCYON_DATA) + "/models/voxeltower.rmzh");
    Ref<Mesh> cubes = meshRegistry().find("cubes");
    ASSERT_TRUE(tower && cubes && !cubes->bins.empty()) << gl.logText();

    VoxelCapture capture;
    capture.program = program("qlx/voxelscape");
    ASSERT_TRUE(capture.program);
    capture.array = VertexArrayObjectBuilder::buildVertexArrayObject(
        capture.program.get(), tower->vertexBuffer.get(), tower->indexBuffer.get());
    const float scale = 0.1f, place[3] = {1.8f, 0.0f, 0.0f};
    for (const DrawRange& bin : tower->bins) {
        Ref<SubModel> source = new SubModel(bin);
        const float world[16] = {scale, 0, 0, place[0], 0, scale, 0, place[1],
                                 0, 0, scale, place[2], 0, 0, 0, 1};
        std::copy(world, world + 16, source->transform.worldMatrix);
        capture.sources.push_back(source);
    }
    Ref<VoxelScape> scape = new VoxelScape();
    ASSERT_TRUE(scape->create());

    // The cubes' materials as the parts build them, the records' texture view as instanceData.
    float distortPos[3] = {place[0], 1.2f, place[2]}, distortAmount = 0.35f;
    const auto cubeMaterial = [&](const char* programName) {
        MaterialBuilder builder;
        builder.begin(true, true);
        builder.setProgram(program(programName));
        const char* const bindings[6][2] = {
            {"diffuse", "crate-diff"}, {"specular", "crate-spec"}, {"bump", "crate-dot3"},
            {"emissive", "black"},     {"detail", "detail02"},     {"detailbump", "detail02-dot3"}};
        for (const auto& b : bindings)
            EXPECT_TRUE(builder.addTexture(b[0], b[1])) << b[0];
        EXPECT_TRUE(builder.addTexture("instanceData", scape->pointTexture.get()));
        EXPECT_TRUE(builder.addVector2("detailParams", scene->detailParams));
        if (std::string(programName) == "qlx/vs_draw2") {
            EXPECT_TRUE(builder.addVector3("distortPos", distortPos));
            EXPECT_TRUE(builder.addFloat("distortAmount", 1, &distortAmount));
        }
        Ref<Material> material = builder.finish();
        Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
            material->program.get(), cubes->vertexBuffer.get(), cubes->indexBuffer.get());
        Ref<VAOModel> model = new VAOModel(array.get());
        setFirstChild(model.get(), new InstancedClockVoxels(cubes->bins[0], scape.get()));
        return hiddenTube(material, Ref<Node>(model.get()));
    };
    const Ref<Node> plain = cubeMaterial("qlx/vs_draw"), blown = cubeMaterial("qlx/vs_draw2");

    // Closer in, looking at the tower from the front right.
    const float backward[3] = {1.1f, 0.0f, 4.4f};
    placeLight(scene->camera.get(), place[0] + 1.1f, 1.7f, place[2] + 4.4f, backward);
    const Frame stage = draw(nullptr, nullptr);
    const auto voxels = [&](Node* material, float cellsPerMetre) {
        const float* camera = scene->camera->transform.worldMatrix;
        capture.setFrame(camera, cellsPerMetre / scale);
        device->resetDevice();
        capture.capture(device.get(), *scape, material, 0.2f);
        return draw(material, nullptr);
    };
    int32_t records[3] = {};
    Frame frames[3];
    for (int i = 0; i < 3; ++i) {
        const float cells = float(1 << i);
        SCOPED_TRACE(cells);
        frames[i] = voxels(plain.get(), cells);
        records[i] = scape->pointCount;
        writeFrames(stage, frames[i], "voxels-" + std::to_string(1 << i));
        EXPECT_EQ(frames[i].nonFinite(), 0);
        EXPECT_GE(changeFrom(stage, frames[i]).pixels, 1500) << "the tower in cubes";
    }
    EXPECT_GT(records[0], 300);
    for (int i = 1; i < 3; ++i) {
        const float ratio = float(records[i]) / float(records[i - 1]);
        EXPECT_GT(ratio, 3.0f) << records[i - 1] << " then " << records[i];
        EXPECT_LT(ratio, 5.0f) << records[i - 1] << " then " << records[i];
    }
    const Frame distorted = voxels(blown.get(), 2.0f);
    writeFrames(frames[1], distorted, "voxels-distorted");
    EXPECT_EQ(distorted.nonFinite(), 0);
    EXPECT_EQ(scape->pointCount, records[1]) << "the same capture, only drawn apart";
    EXPECT_GE(changeFrom(frames[1], distorted).pixels, 300);
    EXPECT_EQ(newLog(), "");
    scape->release();
}
