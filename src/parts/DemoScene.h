// The frame every demo part shares: a LightWave scene file for cameras, lights and animated
// objects ("data/scenes/<name>.lwz"), a cache file of tuning values ("data/<name>.dat": the blit
// engine's block, the camera-select envelope, the detail parameters, the exposure envelope, then
// the part's own blocks), the town, a camera chosen per frame by the camera-select envelope, the
// deferred render, and an overlay that adds the skyline and the part's forward-drawn effect to
// the light target. A part fills in the hooks; everything else is here once.
#pragma once

#include "deferred/DeferredScene.h"
#include "effects/ParticleMaterial.h"
#include "effects/ParticleSystem.h"
#include "rend/Mesh.h"
#include "scene/Model.h"
#include "scene/Scene.h"
#include "scene/Material.h"
#include "scene/Envelope.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class LightwaveSceneLoader;

class DemoScene : public DeferredScene {
public:
    // name: the scene's file names without extension ("intro" reads "data/scenes/intro.lwz"
    // and "data/intro.dat").
    explicit DemoScene(const std::string& name);
    ~DemoScene() override;

    void terminate() override;
    // The common blocks (CachePreamble), then readSceneBlocks. False on a wrong tag or a short
    // block.
    bool readCache(InputStream& stream) override;
    bool writeCache(OutputStream& stream) override;
    void update(float time, float frameTime) override;
    void render(Device* device, float time, float frameTime) override;
    void renderOverlay(Device* device, const float* viewMatrix, float time) override;
    Ref<Scene> createScene() override;

    // The node the overlay draws after the skyline (particles, rain): kept disabled in the graph
    // so the G-buffer pass never draws it. Null when there is none at this time.
    virtual Node* forwardNode(float) { return nullptr; }
    // What addDynamicMesh builds: the vertex array's node and the drawable of the mesh's range.
    struct DynamicMesh {
        Ref<VAOModel> model;
        Ref<SubModel> drawable;
    };

    // clamp(floor(value), 0, count − 1); 0 without cameras.
    static int32_t selectCamera(float value, int32_t cameraCount);
    // A scene's files by its name: "data/scenes/<name>.lwz" and "data/<name>.dat".
    static std::string sceneFile(const std::string& name);
    static std::string cacheFile(const std::string& name);

    std::string sceneName;
    Ref<Envelope> cameraSelect;
    Ref<Envelope> exposure;
    float detailParams[2] = {1.0f, 1.0f};
    float sceneTime = 0.0f; // of the last update, read live by the effect materials
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Ref<Material> skyline; // drawn by the overlay only, outside the scene graph

protected:
    // The part's blocks after the common ones; the intro has none.
    virtual bool readSceneBlocks(InputStream&) { return true; }
    virtual bool writeSceneBlocks(OutputStream&) { return true; }
    // The layout the parts' own blocks share: readCacheBlocks and writeCacheBlocks, beside the
    // preamble (post/CachePreamble.h), where they are read without a part.
    static bool readBlocks(InputStream& stream, float* values, size_t count,
                           std::initializer_list<Ref<Envelope>*> envelopes);
    static bool writeBlocks(OutputStream& stream, const float* values, size_t count,
                            std::initializer_list<const Envelope*> envelopes);
    // The part's own nodes under root, after the town and before the skyline.
    virtual bool createContent(Group* root, const LightwaveSceneLoader& loader) = 0;
    // After the graph's update, with sceneTime set.
    virtual void updateContent(float, float) {}
    // Before the deferred render.
    virtual void renderContent(Device*, float, float) {}

    // The registry's program of that name; null, with a line, when it has none.
    Program* findProgram(const std::string& programName) const;
    // A material on program with the town's texture slots (diffuse, specular, bump, emissive,
    // the detail pair) and "detailParams" bound to this scene's values, "uvwScale" and "time"
    // too when given (texture repeats per unit for the programs that map by position, the time
    // for those that move); null when the program is missing. For the parts' own meshes.
    Ref<Material> detailMaterial(const std::string& program, const std::string& diffuse,
                                 const std::string& specular, const std::string& bump,
                                 const std::string& emissive, const float* uvwScale = nullptr,
                                 const float* time = nullptr);
    // A material on program with exactly these textures by (sampler, texture) and
    // "detailParams" bound to this scene's values; null when the program is missing.
    Ref<Material> texturedMaterial(const std::string& program,
                                   const std::vector<std::pair<std::string, std::string>>& textures);
    // Under parent: the mesh's vertex array and one SubModel per sub-mesh, each under its own
    // material from materials (in sub-mesh order; the list ends the sub-meshes drawn).
    bool addMesh(Node* parent, const std::string& meshName,
                 const std::vector<Ref<Material>>& materials);
    // A forward effect for the overlay: one disabled material on the program over the points
    // of every system in the list (drawn in list order), with the program's extra textures,
    // under root so the part frees it, out of the G-buffer pass. Null, with a line, when the program or a system's buffer is missing.
    Ref<Node> addForwardEffect(Group* root, const char* programName,
                               const std::vector<ParticleSystem*>& systems,
                               const std::vector<ParticleTexture>& extraTextures = {});
    // A mesh an effect rewrites every frame (worm, extrusion, flagellum) under material: its
    // vertex array and a drawable of its first range. The part hands the drawable each new
    // range after a rewrite. Both null, with a line, when the array cannot be built.
    DynamicMesh addDynamicMesh(Material* material, Mesh& mesh);
    // Updates a node the scene does not update (kept outside the tree, or moved on its own)
    // and everything below it.
    static void updateSubtree(Node* node, float time) { Scene::updateSubtree(node, time); }
    // A log line that starts with this part's name ("intro: ...").
    void log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    bool readSceneFile(Ref<LightwaveSceneLoader>& loader);
    bool setupBlitEngine();
    bool readCacheFile();
};
