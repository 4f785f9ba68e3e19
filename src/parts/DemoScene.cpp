// DemoScene: the scene file, the cache file, the town and the skyline at set-up; the camera
// choice, exposure and skyline move per frame; the additive overlay after the lights.
#include "parts/DemoScene.h"

#include "scene/lwsc/LightwaveSceneLoader.h"
#include "core/Log.h"
#include "rend/Registries.h"
#include "core/Stream.h"
#include "parts/Town.h"
#include "scene/Light.h"

#include <algorithm>
#include <cmath>

namespace {

const float sceneTimeScale = 100.0f;
const float cameraFieldOfView = 34.0f, cameraNear = 0.1f, cameraFar = 512.0f;
const char* const townProgramName = "qlx/geometry_dot3";

} // namespace

DemoScene::DemoScene(const std::string& name) : sceneName(name) {}

DemoScene::~DemoScene() = default;

void DemoScene::terminate()
{
    DeferredScene::terminate();
    skyline = nullptr;
    cameraSelect = nullptr;
    exposure = nullptr;
    blitEngine = nullptr;
}

int32_t DemoScene::selectCamera(float value, int32_t cameraCount)
{
    if (cameraCount <= 0)
        return 0;
    // Compare before converting: a huge or NaN value has no integer.
    const float index = std::floor(value);
    if (!(index >= 0.0f))
        return 0;
    if (index >= static_cast<float>(cameraCount - 1))
        return cameraCount - 1;
    return static_cast<int32_t>(index);
}

bool DemoScene::readCache(InputStream& stream)
{
    if (!blitEngine)
        return false;
    Ref<Envelope> select = new Envelope(), exposureEnvelope = new Envelope();
    float detail[2];
    if (!blitEngine->read(stream) || !select->read(stream) || !stream.readFloat(detail[0])
        || !stream.readFloat(detail[1]) || !exposureEnvelope->read(stream)
        || !readSceneBlocks(stream))
        return false;
    cameraSelect = select;
    exposure = exposureEnvelope;
    detailParams[0] = detail[0];
    detailParams[1] = detail[1];
    return true;
}

bool DemoScene::writeCache(OutputStream& stream)
{
    if (!blitEngine || !cameraSelect || !exposure || !blitEngine->write(stream)
        || !cameraSelect->write(stream))
        return false;
    stream.writeFloat(detailParams[0]);
    stream.writeFloat(detailParams[1]);
    return exposure->write(stream) && writeSceneBlocks(stream);
}

bool DemoScene::readSceneFile(Ref<LightwaveSceneLoader>& loader)
{
    loader = new LightwaveSceneLoader(sceneTimeScale);
    const std::string path = "data/scenes/" + sceneName + ".lwz";
    if (loader->open(path))
        return true;
    Log::instance()->printf("%s: unable to read the scene file %s", sceneName.c_str(), path.c_str());
    return false;
}

bool DemoScene::setupBlitEngine()
{
    Framebuffer* backbuffer = framebufferRegistry().find("backbuffer");
    Ref<BlitEngine> engine = new BlitEngine();
    if (!backbuffer || !engine->setup("hos_gradient", backbuffer->width, backbuffer->height)) {
        Log::instance()->printf("%s: unable to set up the blit engine", sceneName.c_str());
        return false;
    }
    engine->passCounts[0] = 2;
    engine->gammaParams[1] = 2.2f;
    engine->updateProgramIndex();
    blitEngine = engine;
    return true;
}

bool DemoScene::readCacheFile()
{
    const std::string path = "data/" + sceneName + ".dat";
    InputStream stream;
    if (!stream.open(path)) {
        Log::instance()->printf("%s: unable to open the cache file %s", sceneName.c_str(), path.c_str());
        return false;
    }
    if (!readCache(stream)) {
        Log::instance()->printf("%s: the cache file %s is incomplete or damaged", sceneName.c_str(),
                                path.c_str());
        return false;
    }
    return true;
}

Ref<Scene> DemoScene::createScene()
{
    Ref<LightwaveSceneLoader> loader;
    if (!readSceneFile(loader) || !setupBlitEngine() || !readCacheFile())
        return nullptr;

    Ref<Group> root = new Group();
    root->layerMask = 0xFFFFFFFFu;
    cameras.clear();
    if (!loader->createCameras(root.get(), cameras, cameraFieldOfView, cameraNear, cameraFar)
        || cameras.empty()) {
        Log::instance()->printf("%s: the scene file has no camera", sceneName.c_str());
        return nullptr;
    }
    camera = cameras.front();
    camera->update(0.0f);
    std::copy(camera->view, camera->view + 16, previousView);

    const float white[3] = {1.0f, 1.0f, 1.0f};
    addChild(root.get(), new AmbientLight(white, 0.05f), true);
    loader->createLights(root.get());

    // The town: one material carries the detail parameters for every town material under it.
    Program* townProgram = programRegistry().find(townProgramName);
    if (!townProgram) {
        Log::instance()->printf("%s: missing program %s", sceneName.c_str(), townProgramName);
        return nullptr;
    }
    MaterialBuilder builder;
    builder.begin(false, true);
    builder.setProgram(townProgram);
    builder.addVector2("detailParams", detailParams);
    Ref<Material> town = builder.finish();
    addChild(root.get(), town.get(), true);
    buildTown(townProgram, town.get());
    for (int32_t k = 1; k <= 4; ++k)
        buildBuildings(k, collectPlacements("Building" + std::to_string(k), loader->getItems()),
                       townProgram, town.get());

    if (!createContent(root.get(), *loader))
        return nullptr;
    skyline = buildSkyline(nullptr, projCoeffs, targetTexelSize);

    Ref<Scene> built = new Scene();
    built->root = root;
    built->cacheStaticTransforms();
    return built;
}

void DemoScene::update(float time, float frameTime)
{
    if (!cameras.empty() && cameraSelect)
        camera = cameras[selectCamera(cameraSelect->evaluate(time),
                                      static_cast<int32_t>(cameras.size()))];
    if (blitEngine && exposure)
        blitEngine->gammaParams[0] = exposure->evaluate(time);
    sceneTime = time;
    DeferredScene::update(time, frameTime);
    updateContent(time, frameTime);
    if (skyline && camera)
        moveSkyline(skyline.get(), camera->transform.worldPosition);
}

void DemoScene::render(Device* device, float time, float frameTime)
{
    renderContent(device, time, frameTime);
    std::copy(clearColor, clearColor + 4, lightClearColor);
    DeferredScene::render(device, time, frameTime);
}

void DemoScene::renderOverlay(Device* device, const float*, float time)
{
    if (!scene || !stateSet)
        return;
    pushOverlayStates(device);
    if (skyline)
        scene->renderNode(skyline.get());
    if (Node* forward = forwardNode(time)) {
        forward->enabled = true;
        scene->renderNode(forward);
        forward->enabled = false;
    }
    device->setVertexArrayObject(nullptr);
}

Ref<Material> DemoScene::detailMaterial(const std::string& programName, const std::string& diffuse,
                                        const std::string& specular, const std::string& bump,
                                        const std::string& emissive)
{
    Program* program = programRegistry().find(programName);
    if (!program) {
        Log::instance()->printf("%s: missing program %s", sceneName.c_str(), programName.c_str());
        return nullptr;
    }
    return buildDetailMaterial(program, diffuse, specular, bump, emissive, detailParams);
}

bool DemoScene::addMesh(Node* parent, const std::string& meshName,
                        const std::vector<Ref<Material>>& materials)
{
    Mesh* mesh = meshRegistry().find(meshName);
    const bool complete = std::all_of(materials.begin(), materials.end(),
                                      [](const Ref<Material>& m) { return m != nullptr; });
    if (!mesh || materials.empty() || !complete) {
        Log::instance()->printf("%s: unable to build the mesh %s", sceneName.c_str(), meshName.c_str());
        return false;
    }
    addMeshModels(*mesh, materials, parent);
    return true;
}
