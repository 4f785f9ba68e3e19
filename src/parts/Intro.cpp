// Intro: screens and "pinne" in the town, the worms and their trail particles, the rain.
#include "parts/Intro.h"

#include "scene/lwsc/LightwaveSceneLoader.h"
#include "core/Log.h"
#include "rend/Registries.h"
#include "effects/ParticleMaterial.h"
#include "core/Rng.h"
#include "rend/VertexArrayObject.h"
#include "scene/Controller.h"

#include <cmath>

namespace {

const int32_t wormSides = 16;
const uint32_t wormRingsPerUnit = 12;
const float wormScale = 0.025f;
const float particleSize = 24.0f;
const int32_t rainCount = 2048;
const uint32_t rainSeed = 171717;

// Rain over the town's streets: every drop starts 48 up and falls at unit speed with a little
// drift; floats 6 and 7 give each its phase and fall speed, 9 its size, 10 and 11 its life.
void fillRain(ParticleSystem& system)
{
    Rng rng(rainSeed);
    for (ParticleRecord& record : system.records) {
        float* v = record.values;
        v[0] = rng.next() * 30.0f + 30.0f;
        v[2] = rng.next() * 40.0f + 141.0f;
        v[3] = rng.next() * 0.1f;
        v[5] = rng.next() * 0.1f;
        v[6] = std::fabs(rng.next()) * 100.0f;
        v[7] = std::fabs(rng.next()) * 8.0f + 1.0f;
        v[1] = 48.0f;
        v[4] = -1.0f;
        v[8] = 0.0f;
        v[9] = 24.0f;
        v[10] = 0.0f;
        v[11] = 100.0f;
    }
}

} // namespace

Intro::Intro() : DemoScene("intro") {}

void Intro::terminate()
{
    worms.clear();
    particles = nullptr;
    particleNode = nullptr;
    rain = nullptr;
    rainNode = nullptr;
    DemoScene::terminate();
}

bool Intro::createContent(Group* root, const LightwaveSceneLoader& loader)
{
    std::vector<ParticleSeed> seeds;
    if (!createScreens(root) || !createWorms(root, loader, seeds))
        return false;

    particles = makeParticles(seeds, particleSize);
    particleNode = forwardMaterial(root, "qlx/particle", *particles);

    rain = new ParticleSystem();
    rain->allocate(rainCount);
    fillRain(*rain);
    rain->upload();
    rainNode = forwardMaterial(root, "qlx/rain", *rain);
    return particleNode && rainNode;
}

bool Intro::createScreens(Group* root)
{
    const std::string program = "qlx/geometry_dot3";
    const std::vector<Ref<Material>> screens = {
        detailMaterial(program, "con006-diff", "con006-spec", "con006-dot3", "black"),
        detailMaterial(program, "con006-diff", "con006-spec", "con006-dot3", "con006-spec"),
        detailMaterial(program, "credits", "credits", "default-dot3", "black"),
    };
    const std::vector<Ref<Material>> pinne = {
        detailMaterial(program, "con006-diff", "con006-spec", "con006-dot3", "con006-spec"),
    };
    return addMesh(root, "screens", screens) && addMesh(root, "pinne", pinne);
}

bool Intro::createWorms(Group* root, const LightwaveSceneLoader& loader,
                        std::vector<ParticleSeed>& seeds)
{
    Ref<Material> material = detailMaterial("qlx/worms", "detail01", "detail01", "detail01-dot3",
                                            "detail01");
    if (!material)
        return false;
    addChild(root, material.get(), true);
    for (const SceneItem& item : loader.getItems()) {
        if (item.name.find("Worm") == std::string::npos)
            continue;
        Envelope* x = item.channels[0].get();
        if (!x || !x->getFirstKey() || !item.channels[1] || !item.channels[2]) {
            Log::instance()->printf("Intro: the worm %s has no path", item.name.c_str());
            continue;
        }
        WormEntry entry;
        entry.start = x->getFirstKey()->time;
        entry.end = x->getLastKey()->time;
        entry.worm = new Worm();
        Worm& worm = *entry.worm;
        worm.setShape(1, 1, 1, 1, 1, 1, wormScale);
        worm.sides = wormSides;
        worm.ringsPerUnit = wormRingsPerUnit;
        worm.setTiling(1.0f, 4.0f);
        auto* path = new EnvelopeWormFunctor(x, item.channels[1].get(), item.channels[2].get());
        worm.path = path;
        if (!worm.create(wormLength)) {
            Log::instance()->printf("Intro: unable to create the worm %s", item.name.c_str());
            return false;
        }
        worm.update(wormLength, entry.start);
        seedWormPath(seeds, *path, worm.shape);

        Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
            material->program.get(), worm.mesh->vertexBuffer.get(), worm.mesh->indexBuffer.get());
        if (!array)
            return false;
        Ref<VAOModel> model = new VAOModel(array.get());
        model->addController(new StartStopController(entry.start, rainBeat));
        addChild(material.get(), model.get(), true);
        entry.drawable = new SubModel(worm.mesh->bins.front());
        addChild(model.get(), entry.drawable.get(), true);
        worms.push_back(entry);
    }
    return true;
}

Ref<Node> Intro::forwardMaterial(Group* root, const char* programName, ParticleSystem& system)
{
    Ref<Material> material = buildParticleMaterial(programRegistry().find(programName), system,
                                                   &sceneTime, projCoeffs, targetTexelSize);
    if (!material) {
        Log::instance()->printf("Intro: unable to build the %s material", programName);
        return nullptr;
    }
    // Drawn by the overlay only: the G-buffer pass must never see it.
    material->enabled = false;
    addChild(root, material.get(), true);
    return material;
}

int32_t Intro::updateWorms(float time)
{
    int32_t updated = 0;
    for (WormEntry& entry : worms) {
        if (time < entry.start || time > entry.end)
            continue;
        entry.worm->update(wormLength, time);
        entry.drawable->range = entry.worm->mesh->bins.front();
        ++updated;
    }
    return updated;
}

void Intro::updateContent(float time, float)
{
    updateWorms(time);
}

Node* Intro::forwardNode(float time)
{
    return time < rainBeat ? particleNode.get() : rainNode.get();
}
