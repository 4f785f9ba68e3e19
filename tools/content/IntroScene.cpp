// The intro's scene file and cache. Shots, in camera order (the camera-select envelope of the
// cache cuts between them on the beats in intro::cuts):
//   0  (0-16)   crane down over the south gate and along the south street into the square;
//   1  (16-32)  round the screens from the title face to the code face;
//   2  (32-48)  rising beside the first worm as it climbs a house front, then turning over
//               the square to the music face;
//   3  (48-64)  up the needles with the worm that spirals to their tip at the crash;
//   4  (64-80)  rain: down the west street towards the graphics face;
//   5  (80-100) crane up from the square and back along the south street over the town.
// Lights: a cold moonlight fill, lightning from beat 64, amber lamps at the square's corners
// and along the streets, window light on the square's fronts, floodlights on the screens, warm
// light at the needles and the landmark buildings, and a green glow riding each worm.
#include "IntroScene.h"

#include "IntroMeshes.h"
#include "IntroWorms.h"
#include "core/Matrix.h"
#include "TownHeights.h"
#include "TownLayout.h"
#include "scene/Envelope.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float pi = 3.14159265f;

const float warm[3] = {1.0f, 0.6f, 0.26f};
const float windowGlow[3] = {1.0f, 0.56f, 0.22f};

LightSetup pointLight(const float colour[3], float intensity, float range)
{
    LightSetup s;
    s.type = 1;
    std::copy(colour, colour + 3, s.color);
    s.intensity = intensity;
    s.range = range;
    return s;
}

// Heading and pitch towards a target (LightWave's: heading about +Y from +Z towards +X, pitch
// positive looking down), the heading unwrapped to lie within half a turn of the previous one
// so a camera swinging past due south does not spin the long way round.
void look(Choreography::Item& item, float beat, Vec3 from, Vec3 target, float& heading)
{
    const Vec3 d = target - from;
    float h = std::atan2(d.x, d.z);
    while (h - heading > pi)
        h -= 2 * pi;
    while (h - heading < -pi)
        h += 2 * pi;
    heading = h;
    const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    item.at(beat).position(from.x, from.y, from.z).rotation(h, pitch, 0);
}

// A placed building: its kind, where its frame's origin stands and how it is turned.
struct Site {
    int kind;
    float x, z, heading;
};

// Half-extents in plan of each building kind in its own frame (x, z), eaves, steps and
// brackets included (Buildings.cpp).
const float buildingHalf[4][2] = {{7.7f, 5.8f}, {5.3f, 5.8f}, {4.1f, 4.1f}, {5.9f, 5.0f}};

// Where a point of a building's frame lands for a heading (the placement's Y(-heading)).
Vec3 turned(float heading, Vec3 local)
{
    float m[16];
    mat4RotationY(-heading, m);
    const float in[3] = {local.x, local.y, local.z};
    float out[3];
    mat4TransformPoint(m, in, out);
    return {out[0], out[1], out[2]};
}

// The clear site nearest the wanted place, the building's street front (-z in its frame)
// turned as close to facing the square as the ground allows. Open ground stays open: no site
// on the square, the streets or within reach of the wall.
Site findSite(const TownHeights& town, int kind, float wantX, float wantZ,
              const std::vector<Site>& taken)
{
    using namespace town;
    const float margin = 1.0f;
    Site best{kind, wantX, wantZ, 0};
    float bestScore = std::numeric_limits<float>::max();
    for (int turn = 0; turn < 4; ++turn) {
        const float heading = float(turn) * pi * 0.5f;
        const float hx = buildingHalf[kind - 1][turn % 2] + margin;
        const float hz = buildingHalf[kind - 1][1 - turn % 2] + margin;
        for (float dx = -25; dx <= 25; dx += 1)
            for (float dz = -25; dz <= 25; dz += 1) {
                const float x = wantX + dx, z = wantZ + dz;
                const float ox = std::fabs(x - centreX) + hx, oz = std::fabs(z - centreZ) + hz;
                if (std::hypot(ox, oz) > wallRadius - 6)
                    continue;
                if (std::fabs(x - centreX) < hx + streetHalf
                    || std::fabs(z - centreZ) < hz + streetHalf)
                    continue;
                if (ox - 2 * hx < squareHalf && oz - 2 * hz < squareHalf)
                    continue;
                bool apart = true;
                for (const Site& s : taken) {
                    const int t = int(std::lround(s.heading / (pi * 0.5f))) % 2;
                    apart = apart
                        && (std::fabs(x - s.x) > hx + buildingHalf[s.kind - 1][t]
                            || std::fabs(z - s.z) > hz + buildingHalf[s.kind - 1][1 - t]);
                }
                if (!apart || !town.clear(x - hx, x + hx, z - hz, z + hz, 0.05f))
                    continue;
                const Vec3 front = turned(heading, {0, 0, -1});
                const Vec3 toSquare = normalised(Vec3{centreX - x, 0, centreZ - z});
                const float score = std::hypot(dx, dz) + 4.0f * (1.0f - dot(front, toSquare));
                if (score < bestScore) {
                    bestScore = score;
                    best = {kind, x, z, heading};
                }
            }
    }
    return best;
}

// A light in a building's frame, placed with the building.
void buildingLight(Choreography& scene, const std::string& name, const Site& site, Vec3 local,
                   const LightSetup& setup)
{
    const Vec3 p = turned(site.heading, local);
    scene.light(name, setup).at(0).position(site.x + p.x, p.y, site.z + p.z);
}

void placeBuildings(Choreography& scene, const TownHeights& town)
{
    // The tower and the gatehouse south of the square, where the opening crane passes them;
    // the guild hall and the merchant's house north of it, where the closing crane looks.
    const float want[4][2] = {{52, 179}, {10, 178}, {48, 106}, {11, 104}};
    std::vector<Site> sites;
    for (int kind : {3, 1, 4, 2}) {
        const Site site = findSite(town, kind, want[kind - 1][0], want[kind - 1][1], sites);
        sites.push_back(site);
    }
    for (int kind = 1; kind <= 4; ++kind)
        for (const Site& s : sites)
            if (s.kind == kind)
                scene.object("Building" + std::to_string(kind) + ".lwo")
                    .at(0)
                    .position(s.x, 0, s.z)
                    .rotation(s.heading, 0, 0);
    for (const Site& s : sites) {
        switch (s.kind) {
        case 1: // a lantern under the guild hall's arcade
            buildingLight(scene, "Arcade", s, {0, 2.5f, -4.6f}, pointLight(warm, 8, 12));
            break;
        case 2: // the merchant's shop window
            buildingLight(scene, "Shop", s, {2.5f, 1.7f, -5.6f}, pointLight(windowGlow, 5, 9));
            break;
        case 3: // the watch tower's belfry, lit from the street side
            buildingLight(scene, "Belfry", s, {0, 21.0f, -5.0f}, pointLight(warm, 12, 14));
            break;
        case 4: // a lantern in the gatehouse's passage
            buildingLight(scene, "Passage", s, {0, 3.2f, -4.3f}, pointLight(warm, 6, 10));
            break;
        }
    }
}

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

    { // 0: over the south gate, down into the street, on to the title face.
        Choreography::Item c = scene.camera("Camera");
        float heading = 0;
        look(c, 0, {30, 34, 18}, {30, 4, 122}, heading);
        look(c, 8, {30, 22, 58}, {29, 5, 132}, heading);
        look(c, 16, {30, 9.5f, 104}, face(0, 2.5f), heading);
    }
    { // 1: round the screens, title to code, rising towards the screens' height.
        Choreography::Item c = scene.camera("Camera");
        float heading = 0;
        for (int i = 0; i <= 3; ++i) {
            const float u = float(i) / 3.0f;
            // From a little west of south, clear of the market cross behind.
            const float a = (-12.0f + u * 84.0f) * pi / 180.0f, r = 11.5f - 1.0f * u;
            const Vec3 at{screensX + r * std::sin(a), 4.0f + 1.3f * u, screensZ - r * std::cos(a)};
            const Vec3 target = face(0, 2.6f) + (face(1, 2.6f) - face(0, 2.6f)) * u
                - Vec3{0, 0.5f, 0};
            look(c, 16 + 16 * u, at, target, heading);
        }
    }
    { // 2: rising beside the first worm as it climbs a house front on the square's north
      // side, then turning away over the square to the music face.
        Choreography::Item c = scene.camera("Camera");
        const WormTrack& worm = worms[0];
        const Vec3 music = face(2, 2.5f);
        float heading = 0;
        look(c, 32, {29.5f, 3.5f, 152.5f}, worm.at(32), heading);
        look(c, 38, {28, 7.5f, 154.5f}, worm.at(38), heading);
        look(c, 43, {25.5f, 9.5f, 153.5f}, worm.at(43) + (music - worm.at(43)) * 0.5f, heading);
        look(c, 48, {19.5f, 7.5f, 152.5f}, music, heading);
    }
    { // 3: the needles, rising with the worm that spirals up them, the code face beyond.
        Choreography::Item c = scene.camera("Camera");
        const WormTrack& worm = worms[1];
        float heading = 0;
        for (float b = 48; b <= 64; b += 4) {
            const float u = (b - 48) / 16;
            const float a = (97.0f + 26.0f * u) * pi / 180.0f, r = 8.0f - 1.0f * u;
            const float y = std::max(1.5f, worm.at(b).y + 0.8f);
            const Vec3 at{pinneX + r * std::sin(a), y, pinneZ + r * std::cos(a)};
            look(c, b, at, {pinneX, worm.at(b).y, pinneZ}, heading);
        }
    }
    { // 4: low in the west street in the rain, pushing in on the graphics face.
        Choreography::Item c = scene.camera("Camera");
        float heading = 0;
        look(c, 64, {-4, 1.6f, 141.6f}, face(3, 2.5f), heading);
        look(c, 72, {-0.5f, 2.0f, 141.4f}, face(3, 2.5f), heading);
        look(c, 80, {3, 2.6f, 141.2f}, face(3, 2.5f), heading);
    }
    { // 5: from the title face up and back over the south street, the town opening out.
        Choreography::Item c = scene.camera("Camera");
        float heading = 0;
        look(c, 80, {19, 3, 125}, face(0, 2.5f), heading);
        look(c, 88, {29, 16, 121}, {24, 5, 152}, heading);
        look(c, 100, {30, 44, 92}, {30, 4, 190}, heading);
    }
}

void addLights(Choreography& scene)
{
    using namespace town;
    LightSetup moon;
    moon.type = 0;
    moon.color[0] = 0.42f, moon.color[1] = 0.46f, moon.color[2] = 1.0f;
    moon.intensity = 0.3f;
    const Vec3 sky{centreX - 60, 90, centreZ + 80}, ground{centreX, 0, centreZ};
    float heading = 0;
    Choreography::Item moonLight = scene.light("Moon", moon);
    look(moonLight, 0, sky, ground, heading);

    // Lightning from the crash on: white-blue flashes that die within a beat.
    LightSetup flash = moon;
    flash.color[0] = 0.8f, flash.color[1] = 0.85f, flash.color[2] = 1.0f;
    Choreography::Item lightning = scene.light("Lightning", flash);
    heading = 0;
    look(lightning, 0, {centreX + 40, 80, centreZ - 50}, ground, heading);
    lightning.ease(Ease::Linear).at(0).intensity(0);
    const float strikes[][2] = {{64, 3.0f}, {72, 1.6f}, {88.5f, 2.2f}, {89.75f, 1.2f}};
    for (const auto& s : strikes) {
        lightning.ease(Ease::Linear).at(s[0] - 0.05f).intensity(0);
        lightning.ease(Ease::Step).at(s[0]).intensity(s[1]);
        lightning.ease(Ease::Linear).at(s[0] + 0.6f).intensity(0);
    }

    // Lanterns: the square's corner lamps and the street lamps nearest the square, and the
    // south street's, which the opening crane flies along. (Lamps stand 2 m off each street's
    // middle line every 16 m from 26 m out, on alternating sides.)
    int lamp = 0;
    auto lantern = [&](float x, float z, float intensity) {
        scene.light("Lamp" + std::to_string(++lamp), pointLight(warm, intensity, 13))
            .at(0)
            .position(x, 3.45f, z);
    };
    for (float a : {-1.0f, 1.0f})
        for (float b : {-1.0f, 1.0f})
            lantern(centreX + a * (squareHalf - 1.5f), centreZ + b * (squareHalf - 1.5f), 12);
    for (float along : {26.0f, 42.0f, 58.0f, 74.0f}) {
        const float flip = (int(along) / 16) % 2 ? 2.0f : -2.0f;
        lantern(centreX - flip, centreZ - along, 10);
    }
    lantern(centreX + 2, centreZ + 26, 10);
    lantern(centreX + 26, centreZ + 2, 10);
    lantern(centreX - 26, centreZ - 2, 10);

    // Light from windows onto the square's fronts: (front, along it, height).
    const struct {
        char side;
        float along, y;
    } windows[] = {{'n', 6, 4.8f}, {'n', 40, 2.2f}, {'s', 14, 5.0f}, {'s', 44, 2.3f},
                   {'e', 130, 4.6f}, {'e', 155, 2.0f}, {'w', 128, 2.4f}, {'w', 153, 5.2f}};
    int window = 0;
    for (const auto& w : windows) {
        const float off = squareHalf - 0.9f;
        Vec3 p{w.along, w.y, 0};
        if (w.side == 'n' || w.side == 's')
            p.z = centreZ + (w.side == 'n' ? off : -off);
        else
            p = {centreX + (w.side == 'e' ? off : -off), w.y, w.along};
        scene.light("Window" + std::to_string(++window), pointLight(windowGlow, 5, 9))
            .at(0)
            .position(p.x, p.y, p.z);
    }
    scene.light("Fountain", pointLight(warm, 6, 9)).at(0).position(centreX, 2.6f, centreZ);

    // Floodlights on the four screens, from below and in front, so the credits read.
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
        Choreography::Item s = scene.light("Flood" + std::to_string(k + 1), spot);
        heading = 0;
        look(s, 0, screens + out * 4.2f + Vec3{0, 2.4f, 0},
             screens + out * kiosk::headHalf + Vec3{0, kiosk::screenCentreY, 0}, heading);
    }
    scene.light("Needles", pointLight(warm, 8, 10))
        .at(0)
        .position(intro::pinneX + 2.8f, 0.8f, intro::pinneZ - 1.6f);
}

} // namespace

Choreography introScene(const TownHeights& town)
{
    Choreography scene(0, intro::lastBeat);
    const std::vector<WormTrack> worms = introWormTracks(town);
    // Cameras first: the camera-select envelope counts them in file order.
    addCameras(scene, worms);
    addLights(scene);
    placeBuildings(scene, town);
    placeProps(scene);
    addIntroWorms(scene, worms);
    return scene;
}

CacheWriter introCache()
{
    BlitBlock blit;
    blit.flags[BlitBlock::Glow] = 1;
    blit.flags[BlitBlock::DepthOfField] = 1;
    blit.passCounts[0] = 2; // depth-of-field blur iterations
    blit.passCounts[1] = 2; // glow iterations: a wide halo round lamps, screens and worms
    blit.gammaParams[0] = 1.0f;
    blit.gammaParams[1] = 2.2f;
    blit.noiseParams[2] = 0.035f; // film grain
    // Sharp from 6 to 54 m (the shots' subjects), softening to fully blurred at 190 m: the far
    // town and the skyline melt into the dusk.
    blit.dofParams[0] = 30.0f, blit.dofParams[1] = 24.0f, blit.dofParams[2] = 160.0f;
    // Glow above a luminance of 0.6 in the lit image: lamps, screen text, the worms' light.
    blit.glow.color[0] = blit.glow.color[1] = blit.glow.color[2] = 0.6f;
    blit.glow.color[3] = 0.9f;

    std::initializer_list<TuningKey> cameraKeys = {
        {0, 0, 4}, {intro::cuts[0], 1, 4}, {intro::cuts[1], 2, 4}, {intro::cuts[2], 3, 4},
        {intro::cuts[3], 4, 4}, {intro::cuts[4], 5, 4}};
    // Up from black over the first eight beats; a flash with every lightning strike.
    std::initializer_list<TuningKey> exposureKeys = {
        {0, 0}, {2, 0.12f}, {8, 1.0f},
        {63.95f, 1.0f}, {64, 2.6f, 4}, {66, 1.0f},
        {71.95f, 1.0f}, {72, 1.7f, 4}, {73, 1.0f},
        {88.45f, 1.0f}, {88.5f, 2.0f, 4}, {89.5f, 1.0f},
        {100, 1.0f}};
    CacheWriter cache;
    cache.blit(blit)
        .envelope(*tuningEnvelope(cameraKeys))
        .floats({8.0f, 0.5f}) // detail: 8 repeats per base repeat, half strength
        .envelope(*tuningEnvelope(exposureKeys));
    return cache;
}
