// The intro's generated content as the intro part reads it -- the scene file through the scene
// loader at the parts' time scale, the cache's preamble through the engine's record, the props
// through the mesh loader -- and its layout checked against the
// built town: the buildings on open ground, worms crawling on surfaces and never through them,
// cameras never passing through a wall, every credit readable in some shot.
#include "IntroMeshes.h"
#include "IntroScene.h"
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "TownHeights.h"
#include "TownLayout.h"
#include "post/BlitEngine.h"
#include "post/CachePreamble.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Camera.h"
#include "scene/Envelope.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

using namespace tools;

namespace {

const float pi = 3.14159265f;

Vec3 transformed(const float* matrix, const float* p)
{
    float out[3];
    mat4TransformPoint(matrix, p, out);
    return {out[0], out[1], out[2]};
}

// An item's transform at time 0, as the scenes place buildings and props.
std::vector<float> placement(const LightwaveSceneLoader& loader, const SceneItem& item)
{
    Ref<Group> node = new Group();
    loader.applyItem(node.get(), item, false);
    node->transform.updateLocalMatrix();
    return std::vector<float>(node->transform.localMatrix, node->transform.localMatrix + 16);
}

Vec3 positionAt(const SceneItem& item, float t)
{
    return {item.channels[0]->evaluate(t), item.channels[1]->evaluate(t),
            item.channels[2]->evaluate(t)};
}

struct Bounds {
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    bool overlaps(const Bounds& o) const
    {
        return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1;
    }
};

class IntroContentTest : public ::testing::Test {
protected:
    // The scene file, and the town with everything the file places in it, loaded once.
    static void SetUpTestSuite()
    {
        loader = std::make_unique<LightwaveSceneLoader>(sceneTimeScale);
        if (!loader->open(std::string(CONTENT_DATA) + "/scenes/intro.lwz"))
            return;
        MeshWriter world;
        RAWMeshLoader meshes;
        auto place = [&](const std::string& name, const std::vector<float>& matrix) {
            const Ref<SoftwareMesh> mesh
                = meshes.loadSoftware(std::string(CONTENT_DATA) + "/models/" + name + ".rmzh");
            if (!mesh)
                return false;
            Bounds bounds;
            const uint32_t base = uint32_t(world.vertices.size());
            for (const SoftwareVertex& v : mesh->vertices) {
                MeshVertex w;
                const Vec3 p = transformed(matrix.data(), v.position);
                w.position[0] = p.x, w.position[1] = p.y, w.position[2] = p.z;
                world.addVertex(w);
                bounds.x0 = std::fmin(bounds.x0, p.x), bounds.x1 = std::fmax(bounds.x1, p.x);
                bounds.z0 = std::fmin(bounds.z0, p.z), bounds.z1 = std::fmax(bounds.z1, p.z);
            }
            for (const SoftwareTriangle& t : mesh->triangles)
                world.addTriangle(base + t.indices[0], base + t.indices[1], base + t.indices[2]);
            if (name != "scene")
                placed.push_back({name, bounds});
            return true;
        };
        const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        place("scene", identity);
        town = std::make_unique<TownHeights>(world);
        for (const SceneItem& item : loader->getItems()) {
            for (int k = 1; k <= 4; ++k)
                if (item.layer == 1
                    && item.source.find("Building" + std::to_string(k)) != std::string::npos)
                    place("building" + std::to_string(k), placement(*loader, item));
            if (item.name == "screens.lwo" || item.name == "pinne.lwo")
                place(item.name.substr(0, item.name.size() - 4), placement(*loader, item));
        }
        all = std::make_unique<TownHeights>(world);
    }
    static void TearDownTestSuite()
    {
        loader.reset();
        town.reset();
        all.reset();
        placed.clear();
    }

    void SetUp() override { ASSERT_FALSE(loader->getItems().empty()) << "intro.lwz did not load"; }

    static const SceneItem* item(const std::string& name)
    {
        const int32_t index = loader->findItem(name);
        return index < 0 ? nullptr : &loader->getItems()[size_t(index)];
    }
    static std::vector<const SceneItem*> worms()
    {
        std::vector<const SceneItem*> found;
        for (const SceneItem& i : loader->getItems())
            if (i.name.find("Worm") != std::string::npos)
                found.push_back(&i);
        return found;
    }
    // The cameras as the intro builds them, and the cache's camera choice.
    struct Shots {
        Ref<Group> anchor = new Group();
        std::vector<Ref<Camera>> cameras;
        Ref<Envelope> select = new Envelope(), exposure = new Envelope();
        Camera* at(float beat)
        {
            const int k = std::clamp(int(std::floor(select->evaluate(beat))), 0,
                                     int(cameras.size()) - 1);
            cameras[size_t(k)]->update(beat);
            return cameras[size_t(k)].get();
        }
    };
    static void readShots(Shots& shots)
    {
        ASSERT_TRUE(loader->createCameras(shots.anchor.get(), shots.cameras, sceneCameraFieldOfView,
                                          sceneCameraNear, sceneCameraFar));
        for (const Ref<Camera>& c : shots.cameras)
            c->setAspect(16.0f / 9.0f);
        InputStream in;
        CachePreamble preamble;
        ASSERT_TRUE(in.open(std::string(CONTENT_DATA) + "/intro.dat"));
        ASSERT_TRUE(preamble.read(in));
        shots.select = preamble.cameraSelect;
        shots.exposure = preamble.exposure;
    }

    static std::unique_ptr<LightwaveSceneLoader> loader;
    static std::unique_ptr<TownHeights> town, all; // the town alone; with buildings and props
    struct Placed {
        std::string mesh;
        Bounds bounds;
    };
    static std::vector<Placed> placed;
};

std::unique_ptr<LightwaveSceneLoader> IntroContentTest::loader;
std::unique_ptr<TownHeights> IntroContentTest::town, IntroContentTest::all;
std::vector<IntroContentTest::Placed> IntroContentTest::placed;

} // namespace

TEST_F(IntroContentTest, TheSceneFileHoldsWhatTheIntroLooksUp)
{
    int cameras = 0;
    for (const SceneItem& i : loader->getItems())
        cameras += i.itemKind == ItemCamera;
    EXPECT_EQ(cameras, int(std::size(intro::cuts)) + 1);

    // Every item named "Worm.." becomes a worm, so only the worm paths may carry the word.
    const std::vector<const SceneItem*> found = worms();
    EXPECT_GE(found.size(), 4u);
    EXPECT_LE(found.size(), 8u);
    std::set<float> starts;
    for (const SceneItem* w : found) {
        SCOPED_TRACE(w->name);
        EXPECT_EQ(w->itemKind, ItemNullObject);
        ASSERT_TRUE(w->channels[0] && w->channels[1] && w->channels[2]);
        EXPECT_EQ(w->animated[0], 1);
        const float start = w->channels[0]->getFirstKey()->time;
        const float end = w->channels[0]->getLastKey()->time;
        EXPECT_GE(start, 8.0f);
        EXPECT_LT(start, end - 16.0f); // long enough to be seen crawling
        EXPECT_LE(end, 64.0f);
        EXPECT_TRUE(starts.insert(start).second) << "windows start together";
    }

    // One copy of each building kind on layer 1; props found by name, standing still.
    for (int k = 1; k <= 4; ++k) {
        int copies = 0;
        for (const SceneItem& i : loader->getItems())
            if (i.source.find("Building" + std::to_string(k)) != std::string::npos) {
                EXPECT_EQ(i.layer, 1) << i.source;
                ++copies;
            }
        EXPECT_EQ(copies, 1) << "Building" << k;
    }
    // The props' meshes are built where they stand: their items are the identity, so the
    // intro may apply them or not.
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const char* name : {"screens.lwo", "pinne.lwo"}) {
        const SceneItem* prop = item(name);
        ASSERT_TRUE(prop) << name;
        EXPECT_EQ(prop->itemKind, ItemObjectLayer);
        EXPECT_EQ(prop->layer, 1);
        EXPECT_EQ(prop->animated[0] + prop->animated[1] + prop->animated[2], 0) << name;
        EXPECT_EQ(placement(*loader, *prop), identity) << name;
    }
    const struct {
        const char* mesh;
        float x, z;
    } props[] = {{"screens", intro::screensX, intro::screensZ},
                 {"pinne", intro::pinneX, intro::pinneZ}};
    for (const auto& prop : props)
        for (const Placed& p : placed)
            if (p.mesh == prop.mesh) {
                EXPECT_NEAR((p.bounds.x0 + p.bounds.x1) * 0.5f, prop.x, 0.5f) << prop.mesh;
                EXPECT_NEAR((p.bounds.z0 + p.bounds.z1) * 0.5f, prop.z, 0.5f) << prop.mesh;
            }
}

TEST_F(IntroContentTest, TheCacheReadsBackBlockByBlockWithNothingLeft)
{
    InputStream in;
    ASSERT_TRUE(in.open(std::string(CONTENT_DATA) + "/intro.dat"));
    CachePreamble preamble;
    ASSERT_TRUE(preamble.read(in));
    // The intro has no blocks of its own.
    EXPECT_TRUE(in.atEnd()) << in.remaining() << " bytes after the preamble";
    const Ref<BlitEngine> blit = preamble.blitEngine;
    EXPECT_EQ(blit->flags[BlitEngine::FlagGlow], 1);
    EXPECT_EQ(blit->flags[BlitEngine::FlagDepthOfField], 1);
    EXPECT_EQ(blit->programIndex, 6); // "post/blit_dof_glow"
    EXPECT_EQ(blit->passCounts[0], 2);
    EXPECT_FLOAT_EQ(blit->gammaParams[1], 2.2f);
    // Depth of field: the sharp band starts in front of the nearest subject.
    EXPECT_LT(blit->dofParams[0] - blit->dofParams[1], 8.0f);
    EXPECT_GT(blit->dofParams[2], blit->dofParams[1]);

    const Ref<Envelope> select = preamble.cameraSelect, exposure = preamble.exposure;
    EXPECT_GT(preamble.detailParams[0], 0.0f);
    EXPECT_GE(preamble.detailParams[1], 0.0f);
    EXPECT_LE(preamble.detailParams[1], 1.0f);

    // Camera k from cut k - 1 to cut k, exactly on the beats, never a camera that is not there.
    const int cameraCount = int(std::size(intro::cuts)) + 1;
    for (float t = -1; t <= intro::lastBeat + 1; t += 0.125f) {
        const float value = select->evaluate(t);
        EXPECT_GE(value, 0.0f) << t;
        EXPECT_LT(value, float(cameraCount)) << t;
    }
    for (size_t k = 0; k < std::size(intro::cuts); ++k) {
        EXPECT_EQ(int(std::floor(select->evaluate(intro::cuts[k] - 0.01f))), int(k));
        EXPECT_EQ(int(std::floor(select->evaluate(intro::cuts[k]))), int(k) + 1);
    }
    // Up from black over the first eight beats, never negative, a flash at the crash.
    EXPECT_NEAR(exposure->evaluate(0), 0.0f, 1e-6f);
    EXPECT_NEAR(exposure->evaluate(8), 1.0f, 1e-6f);
    EXPECT_GT(exposure->evaluate(64), 1.5f);
    EXPECT_NEAR(exposure->evaluate(63.9f), 1.0f, 1e-6f);
    for (float t = 0; t <= intro::lastBeat; t += 0.125f)
        EXPECT_GE(exposure->evaluate(t), 0.0f) << t;
}

TEST_F(IntroContentTest, BuildingsStandOnFreeGroundApartFromEachOtherAndTheProps)
{
    using namespace town;
    ASSERT_EQ(placed.size(), 6u);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Bounds& b = placed[i].bounds;
        SCOPED_TRACE(placed[i].mesh);
        // Nothing of the town rises inside the placed mesh's plan.
        EXPECT_TRUE(town->clear(b.x0, b.x1, b.z0, b.z1, 0.05f));
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(b.overlaps(placed[j].bounds)) << placed[j].mesh;
        const bool building = placed[i].mesh.rfind("building", 0) == 0;
        if (building) { // the square and the streets stay open for the effects
            const Bounds square{centreX - squareHalf, centreX + squareHalf, centreZ - squareHalf,
                                centreZ + squareHalf};
            const Bounds northSouth{centreX - streetHalf, centreX + streetHalf, centreZ - 200,
                                    centreZ + 200};
            const Bounds eastWest{centreX - 200, centreX + 200, centreZ - streetHalf,
                                  centreZ + streetHalf};
            EXPECT_FALSE(b.overlaps(square) || b.overlaps(northSouth) || b.overlaps(eastWest));
        }
    }
}

// Worms crawl: every step of a path stays in the open (never through a wall, roof or prop) and
// every point lies on a surface, within reach of something to crawl on.
TEST_F(IntroContentTest, WormsCrawlOnSurfacesAndNeverThroughThem)
{
    // Probes 0.4 m long along the axes and the diagonals between them.
    std::vector<Vec3> probes;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x || y || z)
                    probes.push_back(normalised(Vec3{float(x), float(y), float(z)}) * 0.4f);
    for (const SceneItem* w : worms()) {
        SCOPED_TRACE(w->name);
        const float start = w->channels[0]->getFirstKey()->time;
        const float end = w->channels[0]->getLastKey()->time;
        int through = 0, floating = 0, run = 0;
        Vec3 previous = positionAt(*w, start);
        for (float t = start; t <= end; t += 0.02f) {
            const Vec3 p = positionAt(*w, t);
            if (all->crosses(previous, p) && ++through < 4)
                ADD_FAILURE() << "through a surface at beat " << t << ": " << p.x << ", " << p.y
                              << ", " << p.z;
            bool touching = false;
            for (const Vec3& probe : probes)
                touching = touching || all->crosses(p, p + probe);
            // Rounding the edge of an eave takes a moment off every surface; a quarter of a
            // beat does not.
            run = touching ? 0 : run + 1;
            if (run * 0.02f > 0.25f && ++floating < 4)
                ADD_FAILURE() << "off every surface at beat " << t << ": " << p.x << ", " << p.y
                              << ", " << p.z;
            previous = p;
        }
        EXPECT_EQ(through, 0);
        EXPECT_EQ(floating, 0);
    }
}

TEST_F(IntroContentTest, CamerasNeverPassThroughAnything)
{
    Shots shots;
    readShots(shots);
    // The camera's path, and a little room round it for the near plane.
    const Vec3 room[] = {{0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0.3f, 0},
                         {0, -0.3f, 0}, {0, 0, 0.3f}, {0, 0, -0.3f}};
    int blocked = 0;
    Camera* previousCamera = nullptr;
    Vec3 previous;
    for (float t = 0; t <= intro::lastBeat; t += 0.05f) {
        Camera* camera = shots.at(t);
        const Vec3 p{camera->transform.worldPosition[0], camera->transform.worldPosition[1],
                     camera->transform.worldPosition[2]};
        bool hit = camera == previousCamera && all->crosses(previous, p);
        for (const Vec3& r : room)
            hit = hit || all->crosses(p, p + r);
        if (hit && ++blocked <= 5)
            ADD_FAILURE() << "camera at beat " << t << " (" << p.x << ", " << p.y << ", " << p.z
                          << ") meets the town";
        previousCamera = camera;
        previous = p;
    }
    EXPECT_EQ(blocked, 0);
}

// Each face's panel must fill enough of the frame to read, face the camera, stand in the frame
// with nothing in front of it, and be lit by the floodlight aimed at it.
TEST_F(IntroContentTest, EveryCreditIsReadableInSomeShot)
{
    Shots shots;
    readShots(shots);
    const Vec3 screens{intro::screensX, 0, intro::screensZ};
    const char* const panels[4] = {"title", "code", "music", "graphics"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(panels[k]);
        const Vec3 normal{kiosk::faces[k][0], 0, kiosk::faces[k][1]};
        const Vec3 centre = screens + normal * kiosk::headHalf + Vec3{0, kiosk::screenCentreY, 0};
        float readableBeats = 0;
        for (float t = 0; t <= intro::lastBeat; t += 0.25f) {
            Camera* camera = shots.at(t);
            const Vec3 eye{camera->transform.worldPosition[0], camera->transform.worldPosition[1],
                           camera->transform.worldPosition[2]};
            const Vec3 toEye = eye - centre;
            const float distance = std::sqrt(dot(toEye, toEye));
            if (dot(toEye, normal) < distance * std::cos(50.0f * pi / 180.0f))
                continue; // seen too edge-on
            const float height = 2 * kiosk::screenHalfHeight
                / (2 * distance * std::tan(camera->fieldOfView * 0.5f * pi / 180.0f));
            if (height < 0.12f)
                continue; // too small a part of the frame
            float viewProjection[16], clip[4];
            mat4Multiply(camera->projection, camera->view, viewProjection);
            const float p[4] = {centre.x, centre.y, centre.z, 1};
            for (int r = 0; r < 4; ++r)
                clip[r] = viewProjection[4 * r] * p[0] + viewProjection[4 * r + 1] * p[1]
                    + viewProjection[4 * r + 2] * p[2] + viewProjection[4 * r + 3] * p[3];
            if (clip[3] <= 0 || std::fabs(clip[0] / clip[3]) > 0.8f
                || std::fabs(clip[1] / clip[3]) > 0.8f)
                continue; // not in the frame
            if (all->crosses(eye, centre + normal * 0.1f))
                continue; // something in front of it
            readableBeats += 0.25f;
        }
        EXPECT_GE(readableBeats, 3.0f);

        const SceneItem* flood = item("Flood" + std::to_string(k + 1));
        ASSERT_TRUE(flood);
        EXPECT_EQ(flood->lightType, 2);
        const std::vector<float> m = placement(*loader, *flood);
        const Vec3 at{m[3], m[7], m[11]}, axis{m[2], m[6], m[10]};
        const Vec3 toScreen = centre - at;
        const float reach = std::sqrt(dot(toScreen, toScreen));
        EXPECT_GT(dot(normalised(axis), toScreen * (1.0f / reach)), std::cos(5.0f * pi / 180.0f));
        EXPECT_LT(reach, flood->lightRange * 0.6f);
    }
}

// The screens' faces show one panel each, the right way round; the lit edges sample the steel
// band the emissive material glows with.
TEST(IntroMeshesTest, ScreensShowOnePanelEachTheRightWayRound)
{
    const MeshWriter mesh = screens();
    ASSERT_EQ(mesh.ranges.size(), 3u);
    // Ranges get their counts when written: each runs to the next one's start.
    const int edgesStart = mesh.ranges[1].firstIndex, facesStart = mesh.ranges[2].firstIndex;
    const int end = int(mesh.indices.size());
    ASSERT_EQ(end - facesStart, 4 * 6);
    std::set<int> panelsShown;
    for (int i = facesStart; i < end; i += 3) {
        const MeshVertex* v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = &mesh.vertices[mesh.indices[size_t(i + c)]];
        // Where u and v grow on the face: u to the viewer's right, v up.
        const Vec3 p0{v[0]->position[0], v[0]->position[1], v[0]->position[2]};
        const Vec3 e1 = Vec3{v[1]->position[0], v[1]->position[1], v[1]->position[2]} - p0;
        const Vec3 e2 = Vec3{v[2]->position[0], v[2]->position[1], v[2]->position[2]} - p0;
        const float du1 = v[1]->texcoord[0] - v[0]->texcoord[0],
                    dv1 = v[1]->texcoord[1] - v[0]->texcoord[1];
        const float du2 = v[2]->texcoord[0] - v[0]->texcoord[0],
                    dv2 = v[2]->texcoord[1] - v[0]->texcoord[1];
        const float det = du1 * dv2 - du2 * dv1;
        ASSERT_NE(det, 0.0f);
        const Vec3 alongU = (e1 * dv2 - e2 * dv1) * (1 / det);
        const Vec3 alongV = (e2 * du1 - e1 * du2) * (1 / det);
        const Vec3 out = normalised(cross(e1, e2));
        const Vec3 right = cross(Vec3{0, 1, 0}, out);
        EXPECT_GT(dot(normalised(alongU), right), 0.99f);
        EXPECT_GT(normalised(alongV).y, 0.99f);
        // All three corners inside one 512 × 256 panel of the credits picture.
        std::set<int> panel;
        for (const MeshVertex* c : v)
            panel.insert(int(c->texcoord[0] >= 0.5f) + 2 * int(c->texcoord[1] < 0.5f));
        ASSERT_EQ(panel.size(), 1u);
        // Panel k faces the way the layout says.
        const int k = *panel.begin();
        EXPECT_NEAR(out.x, kiosk::faces[k][0], 1e-4f);
        EXPECT_NEAR(out.z, kiosk::faces[k][1], 1e-4f);
        panelsShown.insert(k);
    }
    EXPECT_EQ(panelsShown.size(), 4u);

    ASSERT_GT(facesStart, edgesStart);
    for (int i = edgesStart; i < facesStart; ++i) {
        const float v = mesh.vertices[mesh.indices[size_t(i)]].texcoord[1];
        EXPECT_GE(v, 0.47f - 1e-5f);
        EXPECT_LE(v, 0.53f + 1e-5f);
    }
}
