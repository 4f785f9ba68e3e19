// Intro: screens and "pinne" in the town, the worms and their trail particles, the rain.
#include "parts/Intro.h"

#include "core/Rng.h"
#include "scene/Controller.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <cmath>

namespace {

const int32_t wormSides = 16;
const uint32_t wormRingsPerUnit = 12;
const float wormScale = 0.025f;
const float particleSize = 24.0f;
const int32_t rainCount = 2048;
const uint32_t rainSeed = 171717;

// Rain over the town's streets: every drop starts 48 up and falls at unit speed with a little
// drift, each record with its own phase and fall speed, all alive from beat 0 to 100.
void fillRain(ParticleSystem& system)
{
    Rng rng(rainSeed);
    for (ParticleRecord& record : system.records) {
        // The draws keep this order, not the fields': the rain's look is fixed by the seed.
        record.position.x = rng.next() * 30.0f + 30.0f;
        record.position.z = rng.next() * 40.0f + 141.0f;
        record.velocity.x = rng.next() * 0.1f;
        record.velocity.z = rng.next() * 0.1f;
        record.phase = std::fabs(rng.next()) * 100.0f;
        record.speed = std::fabs(rng.next()) * 8.0f + 1.0f;
        record.position.y = 48.0f;
        record.velocity.y = -1.0f;
        record.spare = 0.0f;
        record.size = 24.0f;
        record.birth = 0.0f;
        record.death = 100.0f;
    }
}

} // namespace

// Only the scene name goes to DemoScene; the content is built in createContent and released in
// terminate.
Intro::Intro() : DemoScene("intro") {}

// Drops the worms, both particle systems and their effect nodes before DemoScene::terminate does
// the rest.
void Intro::terminate()
{
    worms.clear();
    particles = nullptr;
    particleNode = nullptr;
    rain = nullptr;
    rainNode = nullptr;
    DemoScene::terminate();
}

// createWorms must run before makeParticles, because the worm walk is what fills seeds with the
// trail particles' starting points.
bool Intro::createContent(Group* root, const LightwaveSceneLoader& loader)
{
    std::vector<ParticleSeed> seeds;
    if (!createScreens(root) || !createWorms(root, loader, seeds))
        return false;

    particles = makeParticles(seeds, particleSize);
    particleNode = addForwardEffect(root, "qlx/particle", {particles.get()});

    // allocate gives the system its rainCount records, fillRain writes every one of them, and only
    // then does upload run.
    rain = new ParticleSystem();
    rain->allocate(rainCount);
    fillRain(*rain);
    rain->upload();
    rainNode = addForwardEffect(root, "qlx/rain", {rain.get()});
    // A missing effect node fails the part, but whatever createScreens and createWorms already
    // hung under root stays there.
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
    // The && short-circuits: when the screens cannot be added, the pinne mesh is never tried.
    return addMesh(root, "screens", screens) && addMesh(root, "pinne", pinne);
}

// Only items whose names contain "Worm" become worms. An item with no path is logged and skipped,
// but a worm that cannot be created, or a mesh that cannot be added, fails the whole part.
bool Intro::createWorms(Group* root, const LightwaveSceneLoader& loader,
                        std::vector<ParticleSeed>& seeds)
{
    Ref<Material> material = detailMaterial("qlx/worms", "detail01", "detail01", "detail01-dot3",
                                            "detail01");
    if (!material)
        return false;
    // The material goes under root before the loop, so each worm's dynamic mesh has it to hang
    // from.
    addChild(root, material.get(), true);
    for (const SceneItem& item : loader.getItems()) {
        if (item.name.find("Worm") == std::string::npos)
            continue;
        Envelope* x = item.channels[0].get();
        // Only channel 0 must have keys; channels 1 and 2 only need to exist, and their keys never
        // bound the window.
        if (!x || !x->getFirstKey() || !item.channels[1] || !item.channels[2]) {
            log("the worm %s has no path", item.name.c_str());
            continue;
        }
        WormEntry entry;
        // The worm's window runs from the first key to the last key of channel 0, so a path keyed
        // from 10 to 30 is updated for times 10 to 30.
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
            log("unable to create the worm %s", item.name.c_str());
            return false;
        }
        // The first update at the window's start gives the mesh geometry before its shape seeds
        // the trail and its drawable is made.
        worm.update(wormLength, entry.start);
        seedWormPath(seeds, *path, worm.shape);

        const DynamicMesh mesh = addDynamicMesh(material.get(), *worm.mesh);
        if (!mesh.drawable)
            return false;
        // The model is controlled from the worm's own start to rainBeat, while updateWorms works
        // only from the key window.
        mesh.model->addController(new StartStopController(entry.start, rainBeat));
        entry.drawable = mesh.drawable;
        worms.push_back(entry);
    }
    return true;
}

// Both ends of the window are inclusive. With start 10 and end 30, time 30 updates the worm but
// 30.01 does not, and the drawable keeps the range of the last update.
int32_t Intro::updateWorms(float time)
{
    int32_t updated = 0;
    for (WormEntry& entry : worms) {
        if (time < entry.start || time > entry.end)
            continue;
        entry.worm->update(wormLength, time);
        // After each update the drawable is pointed at the first bin of the rebuilt mesh.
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
    // Up to 63.999 the trail particles are the forward effect; from 64 on it is the rain.
    return time < rainBeat ? particleNode.get() : rainNode.get();
}
