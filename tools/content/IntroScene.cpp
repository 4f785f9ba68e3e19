// The intro's scene file and cache. Shots, in camera order (the camera-select envelope of the
// cache cuts between them on the beats in intro::cuts):
//   0  (0-16)   crane down over the south gate and along the south street into the square;
//   1  (16-32)  round the screens from the title face to the code face;
//   2  (32-48)  rising beside the first worm as it climbs a house front, then turning over
//               the square to the music face;
//   3  (48-64)  up the needles with the worm that spirals to their tip at the crash;
//   4  (64-80)  rain: down the west street towards the graphics face;
//   5  (80-100) crane up from the square and back along the south street over the town.
// Lights of its own: lightning from beat 64, floodlights on the screens, warm light at the
// needles and a green glow riding each worm; the moonlight, the lamps, the window lights and the
// landmark buildings with theirs are the town's (TownScene.h), added in the intro's item order.
#include "IntroScene.h"

#include "IntroMeshes.h"
#include "IntroWorms.h"
#include "TownLayout.h"
#include "TownScene.h"
#include "scene/Envelope.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

// The props' meshes are built in place; their items carry the identity.
void placeProps(Choreography& scene)
{
    scene.object("screens.lwo").at(0).position(0, 0, 0);
    scene.object("pinne.lwo").at(0).position(0, 0, 0);
}

void addCameras(Choreography& scene, const std::vector<WormTrack>& worms)
{
    using namespace intro;
    const Vec3 screens{screensX, 0, screensZ};
    auto face = [&](int k, float out) {
        return screens
            + Vec3{kiosk::faces[k][0] * out, kiosk::screenCentreY, kiosk::faces[k][1] * out};
    };

    // 0: over the south gate, down into the street, on to the title face.
    shot(scene)
        .look(0, {30, 34, 18}, {30, 4, 122})
        .look(8, {30, 22, 58}, {29, 5, 132})
        .look(16, {30, 9.5f, 104}, face(0, 2.5f));
    { // 1: round the screens, title to code, rising towards the screens' height.
        Move c = shot(scene);
        for (int i = 0; i <= 3; ++i) {
            const float u = float(i) / 3.0f;
            // From a little west of south, clear of the market cross behind.
            const float a = (-12.0f + u * 84.0f) * pi / 180.0f, r = 11.5f - 1.0f * u;
            const Vec3 at{screensX + r * std::sin(a), 4.0f + 1.3f * u, screensZ - r * std::cos(a)};
            const Vec3 target = face(0, 2.6f) + (face(1, 2.6f) - face(0, 2.6f)) * u
                - Vec3{0, 0.5f, 0};
            c.look(16 + 16 * u, at, target);
        }
    }
    { // 2: rising beside the first worm as it climbs a house front on the square's north
      // side, then turning away over the square to the music face.
        const WormTrack& worm = worms[0];
        const Vec3 music = face(2, 2.5f);
        shot(scene)
            .look(32, {29.5f, 3.5f, 152.5f}, worm.at(32))
            .look(38, {28, 7.5f, 154.5f}, worm.at(38))
            .look(43, {25.5f, 9.5f, 153.5f}, worm.at(43) + (music - worm.at(43)) * 0.5f)
            .look(48, {19.5f, 7.5f, 152.5f}, music);
    }
    { // 3: the needles, rising with the worm that spirals up them, the code face beyond.
        Move c = shot(scene);
        const WormTrack& worm = worms[1];
        for (float b = 48; b <= 64; b += 4) {
            const float u = (b - 48) / 16;
            const float a = (97.0f + 26.0f * u) * pi / 180.0f, r = 8.0f - 1.0f * u;
            const float y = std::max(1.5f, worm.at(b).y + 0.8f);
            const Vec3 at{pinneX + r * std::sin(a), y, pinneZ + r * std::cos(a)};
            c.look(b, at, {pinneX, worm.at(b).y, pinneZ});
        }
    }
    // 4: low in the west street in the rain, pushing in on the graphics face.
    shot(scene)
        .look(64, {-4, 1.6f, 141.6f}, face(3, 2.5f))
        .look(72, {-0.5f, 2.0f, 141.4f}, face(3, 2.5f))
        .look(80, {3, 2.6f, 141.2f}, face(3, 2.5f));
    // 5: from the title face up and back over the south street, the town opening out.
    shot(scene)
        .look(80, {19, 3, 125}, face(0, 2.5f))
        .look(88, {29, 16, 121}, {24, 5, 152})
        .look(100, {30, 44, 92}, {30, 4, 190});
}

// Lightning from the crash on: white-blue flashes that die within a beat.
void addLightning(Choreography& scene)
{
    using namespace tools::town;
    LightSetup flash = moonlight();
    flash.color[0] = 0.8f, flash.color[1] = 0.85f, flash.color[2] = 1.0f;
    Choreography::Item lightning = Move(scene.light("Lightning", flash))
                                       .look(0, {centreX + 40, 80, centreZ - 50},
                                             {centreX, 0, centreZ})
                                       .item;
    lightning.ease(Ease::Linear).at(0).intensity(0);
    const float strikes[][2] = {{64, 3.0f}, {72, 1.6f}, {88.5f, 2.2f}, {89.75f, 1.2f}};
    for (const auto& s : strikes) {
        lightning.ease(Ease::Linear).at(s[0] - 0.05f).intensity(0);
        lightning.ease(Ease::Step).at(s[0]).intensity(s[1]);
        lightning.ease(Ease::Linear).at(s[0] + 0.6f).intensity(0);
    }
}

// Floodlights on the four screens, from below and in front, so the credits read; warm light
// at the needles.
void addPropLights(Choreography& scene)
{
    for (int k = 0; k < 4; ++k) {
        LightSetup spot;
        spot.type = 2;
        spot.color[0] = 1.0f, spot.color[1] = 0.86f, spot.color[2] = 0.64f;
        spot.intensity = 14;
        spot.range = 12;
        spot.coneDegrees = 38;
        spot.edgeDegrees = 12;
        const Vec3 out{kiosk::faces[k][0], 0, kiosk::faces[k][1]};
        const Vec3 screens{intro::screensX, 0, intro::screensZ};
        Move(scene.light("Flood" + std::to_string(k + 1), spot))
            .look(0, screens + out * 4.2f + Vec3{0, 2.4f, 0},
                  screens + out * kiosk::headHalf + Vec3{0, kiosk::screenCentreY, 0});
    }
    scene.light("Needles", pointLight(warmLight, 8, 10))
        .at(0)
        .position(intro::pinneX + 2.8f, 0.8f, intro::pinneZ - 1.6f);
}

Choreography introScene(const TownHeights& town)
{
    Choreography scene(0, intro::lastBeat);
    const std::vector<WormTrack> worms = introWormTracks(town);
    // Cameras first: the camera-select envelope counts them in file order.
    addCameras(scene, worms);
    addMoonlight(scene);
    addLightning(scene);
    addStreetLights(scene);
    addPropLights(scene);
    placeLandmarks(scene, town);
    placeProps(scene);
    addIntroWorms(scene, worms);
    return scene;
}

CacheWriter introCache()
{
    // Sharp from 6 to 54 m (the shots' subjects), softening to fully blurred at 190 m: the far
    // town and the skyline melt into the dusk. Glow above a luminance of 0.6 in the lit image
    // (lamps, screen text, the worms' light), two iterations for a wide halo; two of the
    // depth-of-field blur; film grain. Up from black over the first eight beats; a flash with
    // every lightning strike.
    return partCache({30, 24, 160, 2, 2, 0.6f, 0.9f, 0.035f},
                     {std::begin(intro::cuts), std::end(intro::cuts)},
                     tuningEnvelope({{0, 0}, {2, 0.12f}, {8, 1.0f},
                                     {63.95f, 1.0f}, {64, 2.6f, 4}, {66, 1.0f},
                                     {71.95f, 1.0f}, {72, 1.7f, 4}, {73, 1.0f},
                                     {88.45f, 1.0f}, {88.5f, 2.0f, 4}, {89.5f, 1.0f},
                                     {100, 1.0f}}));
}

} // namespace

SceneContent introContent(const TownHeights& town) { return {introScene(town), introCache()}; }

} // namespace tools
