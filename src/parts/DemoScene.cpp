// DemoScene: the scene file, the cache file, the town and the skyline at set-up; the camera
// choice, exposure and skyline move per frame; the additive overlay after the lights.
#include "parts/DemoScene.h"

#include "core/Log.h"
#include "core/Stream.h"
#include "effects/ParticleMaterial.h"
#include "parts/Town.h"
#include "post/CachePreamble.h"
#include "rend/Registries.h"
#include "rend/VertexArrayObject.h"
#include "scene/Light.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Looked up in the program registry while the scene is built; without a program of this name
// createScene returns null.
const char* const townProgramName = "qlx/geometry_dot3";

} // namespace

// The name is the only input to both file paths and the prefix of every log line.
DemoScene::DemoScene(const std::string& name) : sceneName(name) {}

std::string DemoScene::sceneFile(const std::string& name)
{
    return sceneFilePath("data", name);
}

std::string DemoScene::cacheFile(const std::string& name)
{
    return cacheFilePath("data", name);
}

DemoScene::~DemoScene()
{
    // The base destructor runs only the base's terminate; the skyline is ours to free.
    unlinkTree(skyline.get());
}

// Runs the base teardown first, then frees the skyline and drops the tuning references.
void DemoScene::terminate()
{
    DeferredScene::terminate();
    // Built outside the graph, so the scene's teardown never reaches it.
    unlinkTree(skyline.get());
    // Cleared so the destructor's own unlinkTree is handed null rather than the tree already
    // unlinked here.
    skyline = nullptr;
    cameraSelect = nullptr;
    exposure = nullptr;
    // With the engine dropped, readCache returns false until setupBlitEngine runs again.
    blitEngine = nullptr;
}

int32_t DemoScene::selectCamera(float value, int32_t cameraCount)
{
    if (cameraCount <= 0)
        return 0;
    // Compare before converting: a huge or NaN value has no integer.
    const float index = std::floor(value);
    // Written as a negation so NaN, for which every comparison is false, falls to 0 along with the
    // negative values.
    if (!(index >= 0.0f))
        return 0;
    // Clamping in float before the cast keeps out-of-range values away from the integer
    // conversion.
    if (index >= static_cast<float>(cameraCount - 1))
        return cameraCount - 1;
    return static_cast<int32_t>(index);
}

// Reads the preamble, then the part's blocks. The scene's copies of the envelopes and detail
// parameters change only when both reads succeed.
bool DemoScene::readCache(InputStream& stream)
{
    if (!blitEngine)
        return false;
    CachePreamble preamble;
    // Handed this scene's engine, so the preamble's blit block is read into it.
    preamble.blitEngine = blitEngine;
    if (!preamble.read(stream) || !readSceneBlocks(stream))
        return false;
    cameraSelect = preamble.cameraSelect;
    exposure = preamble.exposure;
    detailParams[0] = preamble.detailParams[0];
    detailParams[1] = preamble.detailParams[1];
    return true;
}

// Writes in the order readCache reads. The && skips the part's blocks when the preamble fails.
bool DemoScene::writeCache(OutputStream& stream)
{
    CachePreamble preamble;
    preamble.blitEngine = blitEngine;
    preamble.cameraSelect = cameraSelect;
    preamble.detailParams[0] = detailParams[0];
    preamble.detailParams[1] = detailParams[1];
    preamble.exposure = exposure;
    return preamble.write(stream) && writeSceneBlocks(stream);
}

bool DemoScene::readSceneFile(Ref<LightwaveSceneLoader>& loader)
{
    // Stored in the caller's reference even when open fails.
    loader = new LightwaveSceneLoader(sceneTimeScale);
    const std::string path = sceneFile(sceneName);
    if (loader->open(path))
        return true;
    log("unable to read the scene file %s", path.c_str());
    return false;
}

bool DemoScene::setupBlitEngine()
{
    // The engine is sized to the registered "backbuffer". It replaces blitEngine only on success,
    // so a failure leaves the member as it was.
    Framebuffer* backbuffer = framebufferRegistry().find("backbuffer");
    Ref<BlitEngine> engine = new BlitEngine();
    if (!backbuffer || !engine->setup("hos_gradient", backbuffer->width, backbuffer->height)) {
        log("unable to set up the blit engine");
        return false;
    }
    engine->passCounts[0] = 2;
    engine->gammaParams[1] = 2.2f;
    engine->updateProgramIndex();
    blitEngine = engine;
    return true;
}

// A missing file and a damaged file get different log lines.
bool DemoScene::readCacheFile()
{
    const std::string path = cacheFile(sceneName);
    InputStream stream;
    if (!stream.open(path)) {
        log("unable to open the cache file %s", path.c_str());
        return false;
    }
    if (!readCache(stream)) {
        log("the cache file %s is incomplete or damaged", path.c_str());
        return false;
    }
    return true;
}

Ref<Scene> DemoScene::createScene()
{
    Ref<LightwaveSceneLoader> loader;
    // The order matters: readCacheFile needs the blit engine that setupBlitEngine has just stored.
    if (!readSceneFile(loader) || !setupBlitEngine() || !readCacheFile())
        return nullptr;

    Ref<Group> root = new Group();
    // All bits set, so the root passes every layer.
    root->layerMask = 0xFFFFFFFFu;
    // Held by its scene from the start, so a set-up that fails half-way frees what it built.
    Ref<Scene> built = new Scene(root.get());
    // Cleared so a second build does not append to the first build's cameras.
    cameras.clear();
    if (!loader->createCameras(root.get(), cameras, sceneCameraFieldOfView, sceneCameraNear,
                               sceneCameraFar)
        || cameras.empty()) {
        log("the scene file has no camera");
        return nullptr;
    }
    // The first camera is used until update picks one by the camera-select envelope. It is
    // evaluated at time 0 so its view can seed the 16 floats of previousView.
    camera = cameras.front();
    camera->update(0.0f);
    std::copy(camera->view, camera->view + 16, previousView);

    const float white[3] = {1.0f, 1.0f, 1.0f};
    // A dim white ambient light (0.05) comes first, then the lights from the scene file.
    addChild(root.get(), new AmbientLight(white, 0.05f), true);
    loader->createLights(root.get());

    // The town: one material carries the detail parameters for every town material under it.
    Program* townProgram = findProgram(townProgramName);
    // findProgram has already logged the missing name.
    if (!townProgram)
        return nullptr;
    MaterialBuilder builder;
    builder.begin(false, true);
    builder.setProgram(townProgram);
    builder.addVector2("detailParams", detailParams);
    Ref<Material> town = builder.finish();
    addChild(root.get(), town.get(), true);
    buildTown(townProgram, town.get());
    // Items named "Building1" to "Building4" are collected from the scene file, one set for each
    // building kind.
    for (int32_t k = 1; k <= 4; ++k)
        buildBuildings(k, collectPlacements("Building" + std::to_string(k), loader->getItems()),
                       townProgram, town.get());

    // On failure `built` is released, which frees the half-built graph.
    if (!createContent(root.get(), *loader))
        return nullptr;
    // Built after the content and outside root, which is why terminate and the destructor unlink
    // it themselves.
    skyline = buildSkyline(nullptr, projCoeffs, targetTexelSize);
    // Done last, once every node is in the graph.
    built->cacheStaticTransforms();
    return built;
}

void DemoScene::update(float time, float frameTime)
{
    // Runs only when both cameras and an envelope exist. Otherwise the camera from createScene
    // stays.
    if (!cameras.empty() && cameraSelect)
        camera = cameras[selectCamera(cameraSelect->evaluate(time),
                                      static_cast<int32_t>(cameras.size()))];
    if (blitEngine && exposure)
        blitEngine->gammaParams[0] = exposure->evaluate(time);
    // Set before the graph's update and updateContent, because the effect materials read it live.
    sceneTime = time;
    DeferredScene::update(time, frameTime);
    updateContent(time, frameTime);
    // Moved after the update so it follows this frame's camera position.
    if (skyline && camera)
        moveSkyline(skyline.get(), camera->transform.worldPosition);
}

void DemoScene::render(Device* device, float time, float frameTime)
{
    renderContent(device, time, frameTime);
    // Copied every frame, so a change a part makes in renderContent applies to this frame's light
    // clear.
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
        // Enabled only for its own draw and then disabled again, so the deferred pass never sees
        // it.
        forward->enabled = true;
        scene->renderNode(forward);
        forward->enabled = false;
    }
    // Unbinds the last vertex array so later passes do not draw through it.
    device->setVertexArrayObject(nullptr);
}

Program* DemoScene::findProgram(const std::string& programName) const
{
    Program* program = programRegistry().find(programName);
    if (!program)
        log("missing program %s", programName.c_str());
    return program;
}

Ref<Material> DemoScene::detailMaterial(const std::string& programName, const std::string& diffuse,
                                        const std::string& specular, const std::string& bump,
                                        const std::string& emissive, const float* uvwScale,
                                        const float* time)
{
    Program* program = findProgram(programName);
    // A null program has already been logged and yields a null material.
    return program ? buildDetailMaterial(program, diffuse, specular, bump, emissive, detailParams,
                                         uvwScale, time)
                   : nullptr;
}

bool DemoScene::readBlocks(InputStream& stream, float* values, size_t count,
                           std::initializer_list<Ref<Envelope>*> envelopes)
{
    return readCacheBlocks(stream, values, count, envelopes);
}

bool DemoScene::writeBlocks(OutputStream& stream, const float* values, size_t count,
                            std::initializer_list<const Envelope*> envelopes)
{
    return writeCacheBlocks(stream, values, count, envelopes);
}

Ref<Material> DemoScene::texturedMaterial(
    const std::string& programName, const std::vector<std::pair<std::string, std::string>>& textures)
{
    Program* program = findProgram(programName);
    return program ? buildTexturedMaterial(program, textures, detailParams) : nullptr;
}

// Builds nothing when any material is null, for example a detailMaterial whose program is missing.
// The whole mesh then fails with one line.
bool DemoScene::addMesh(Node* parent, const std::string& meshName,
                        const std::vector<Ref<Material>>& materials)
{
    Mesh* mesh = meshRegistry().find(meshName);
    const bool complete = std::all_of(materials.begin(), materials.end(),
                                      [](const Ref<Material>& m) { return m != nullptr; });
    if (!mesh || materials.empty() || !complete) {
        log("unable to build the mesh %s", meshName.c_str());
        return false;
    }
    addMeshModels(*mesh, materials, parent);
    return true;
}

Ref<Node> DemoScene::addForwardEffect(Group* root, const char* programName,
                                      const std::vector<ParticleSystem*>& systems,
                                      const std::vector<ParticleTexture>& extraTextures)
{
    Ref<Material> material
        = buildParticleMaterial(programRegistry().find(programName), systems, &sceneTime,
                                projCoeffs, targetTexelSize, nullptr, extraTextures);
    if (!material) {
        log("unable to build the %s material", programName);
        return nullptr;
    }
    // Drawn by the overlay only: the G-buffer pass must never see it.
    material->enabled = false;
    // Added under root so the scene's teardown frees it. It is returned so the part can hand it to
    // forwardNode.
    addChild(root, material.get(), true);
    return material;
}

DemoScene::DynamicMesh DemoScene::addDynamicMesh(Material* material, Mesh& mesh)
{
    // Stays empty (both null) when the array cannot be built or the mesh has no ranges.
    DynamicMesh built;
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        material->program.get(), mesh.vertexBuffer.get(), mesh.indexBuffer.get());
    if (!array || mesh.bins.empty()) {
        log("unable to build the vertex array of an effect mesh");
        return built;
    }
    built.model = new VAOModel(array.get());
    addChild(material, built.model.get(), true);
    // Draws only the first range at first. The model hangs under the material and the drawable
    // under the model.
    built.drawable = new SubModel(mesh.bins.front());
    addChild(built.model.get(), built.drawable.get(), true);
    return built;
}

void DemoScene::log(const char* format, ...) const
{
    char message[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates a longer message to 1023 characters plus the terminator.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    Log::instance()->printf("%s: %s", sceneName.c_str(), message);
}
