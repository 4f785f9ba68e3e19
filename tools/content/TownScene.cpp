// The town's lights and landmark buildings, as every scene file writes them (TownScene.h).
#include "TownScene.h"

#include "SceneAuthoring.h"
#include "TownHeights.h"
#include "TownLayout.h"
#include "core/Matrix.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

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
    using namespace tools::town;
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

} // namespace

LightSetup moonlight()
{
    LightSetup moon;
    moon.type = 0;
    moon.color[0] = 0.42f, moon.color[1] = 0.46f, moon.color[2] = 1.0f;
    moon.intensity = 0.3f;
    return moon;
}

Choreography::Item addMoonlight(Choreography& scene)
{
    using namespace tools::town;
    const Vec3 sky{centreX - 60, 90, centreZ + 80}, ground{centreX, 0, centreZ};
    return Move(scene.light("Moon", moonlight())).look(0, sky, ground).item;
}

void addStreetLights(Choreography& scene)
{
    using namespace tools::town;
    // Lanterns: the square's corner lamps and the street lamps nearest the square, and the
    // south street's, which the intro's opening crane flies along. (Lamps stand 2 m off each
    // street's middle line every 16 m from 26 m out, on alternating sides.)
    int lamp = 0;
    auto lantern = [&](float x, float z, float intensity) {
        scene.light("Lamp" + std::to_string(++lamp), pointLight(warmLight, intensity, 13))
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
        scene.light("Window" + std::to_string(++window), pointLight(windowLight, 5, 9))
            .at(0)
            .position(p.x, p.y, p.z);
    }
    scene.light("Fountain", pointLight(warmLight, 6, 9)).at(0).position(centreX, 2.6f, centreZ);
}

void placeLandmarks(Choreography& scene, const TownHeights& town)
{
    // The watch tower and the gatehouse south of the square, where the intro's opening crane
    // passes them; the guild hall and the merchant's house north of it, where its closing crane
    // looks.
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
            buildingLight(scene, "Arcade", s, {0, 2.5f, -4.6f}, pointLight(warmLight, 8, 12));
            break;
        case 2: // the merchant's shop window
            buildingLight(scene, "Shop", s, {2.5f, 1.7f, -5.6f}, pointLight(windowLight, 5, 9));
            break;
        case 3: // the watch tower's belfry, lit from the street side
            buildingLight(scene, "Belfry", s, {0, 21.0f, -5.0f}, pointLight(warmLight, 12, 14));
            break;
        case 4: // a lantern in the gatehouse's passage
            buildingLight(scene, "Passage", s, {0, 3.2f, -4.3f}, pointLight(warmLight, 6, 10));
            break;
        }
    }
}

} // namespace tools
