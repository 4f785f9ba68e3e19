// The intro (beats 0 to 100): the camera discovers the town at dusk; screens show the credits;
// glowing worms crawl along walls and roofs on their scene-file paths, trailing particles, until
// beat 64, when rain starts to fall in the streets.
#pragma once

#include "effects/ParticleSystem.h"
#include "effects/Worm.h"
#include "parts/DemoScene.h"
#include "scene/Model.h"

#include <vector>

class Intro : public DemoScene {
public:
    // The beat the overlay switches from the worm trails to the rain, and the worms stop.
    static constexpr float rainBeat = 64.0f;
    // How much of each worm shows behind its head, in path time units.
    static constexpr float wormLength = 8.0f;

    Intro();
    void terminate() override;

    // A worm on its path: updated while its window [start, end] holds the time.
    struct WormEntry {
        Ref<Worm> worm;
        Ref<SubModel> drawable; // draws the worm mesh's range as the last update left it
        float start = 0, end = 0;
    };
    // Updates the worms whose window holds time; answers how many it updated.
    int32_t updateWorms(float time);
    Node* forwardNode(float time) override;

    std::vector<WormEntry> worms;
    Ref<ParticleSystem> particles;
    Ref<Node> particleNode;
    Ref<ParticleSystem> rain;
    Ref<Node> rainNode;

protected:
    bool createContent(Group* root, const LightwaveSceneLoader& loader) override;
    void updateContent(float time, float frameTime) override;

private:
    bool createScreens(Group* root);
    bool createWorms(Group* root, const LightwaveSceneLoader& loader,
                     std::vector<ParticleSeed>& seeds);
};
