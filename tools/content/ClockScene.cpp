// The clock's scene file and cache. The music ticks over a descending Am G F E in three waves,
// each denser and higher; the tubes follow them:
//   148-180  wave 1: six tubes set out one every two beats from the paving and spiral up the
//            shaft, meeting the dials for the crash at 180;
//   180-196  wave 2: three quick tubes from half-way up to the dials by the toms at 187.5, three
//            slower ones twisting tighter to the dials by 195.5;
//   196-214  wave 3: eight tubes leave the dials and climb round the spire to meet over the
//            finial, riding ClockParent as the tower makes a slow quarter turn; the stage and
//            spire go to cubes for the two bars from 204 and flicker on the crash at 188.
// Shots, in camera order (cuts on the section's bars and accents, clockpart::cuts):
//   0 (148-164) a long dolly in from the south-west, the town wall behind the tower;
//   1 (164-180) circling and climbing with the first wave's heads;
//   2 (180-188) close on the south dial for the burst;
//   3 (188-196) high, turning over the stage;
//   4 (196-204) low, looking up the spire as the third wave climbs;
//   5 (204-212) wide, turning round the cubes;
//   6 (212-216) pulling back and up for the hand-over to the robot.
// The tower and the tubes are built in place at the world origin; the tower's parts carry the
// identity under ClockParent.
#include "ClockScene.h"

#include "ClockMeshes.h"
#include "TownScene.h"
#include "scene/Envelope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;
constexpr float degree = pi / 180;
constexpr float keyStep = 0.5f;
// Room the tubes leave round the stone (beyond the tube's own radius and a little for the
// curve between keys); wave 3 also leaves room for the part's wobble (0.2 m per axis).
constexpr float clearance = 0.55f, wobbleRoom = 0.3f;

float smooth(float x)
{
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The most the stone reaches within 1.2 m above or below y: a path keyed by this never cuts a
// step of the tower between two keys.
float reachNear(float y)
{
    float r = 0;
    for (float dy = -1.2f; dy <= 1.2f; dy += 0.1f)
        r = std::max(r, clocktower::reach(y + dy));
    return r;
}

// A point at a heading (from +z towards +x), distance from the axis and height.
Vec3 around(float heading, float distance, float y)
{
    return {distance * std::sin(heading), y, distance * std::cos(heading)};
}

float faceHeading(int k) { return std::atan2(clocktower::faces[k][0], clocktower::faces[k][1]); }

// One tube's path: where it starts and ends, how it winds.
struct Path {
    int wave, index;
    float from, to;     // its window in beats
    float startY, endY; // heights at its ends
    float turns;        // whole turns round the tower, negative winding the other way
    float endHeading;   // the heading it arrives from
    float endDistance;  // from the axis at its end (0: over the finial)
    float sizeFrom, sizeTo;
};

Path pathOf(int wave, int i)
{
    const clockpart::Wave& w = clockpart::waves[wave];
    const float winding = i % 2 ? 1.0f : -1.0f;
    const float shift = 0.09f * float(i / 4); // a second tube on a dial arrives beside the first
    if (wave == 0)
        return {wave, i, w.from + 2.0f * float(i), w.to, 0.6f, clocktower::faceY,
                winding * (1.25f + 0.25f * float(i % 3)), faceHeading(i % 4) + shift,
                clocktower::faceOut + 0.75f, 1.2f, 1.6f};
    if (wave == 1) {
        const bool quick = i < 3;
        return {wave, i, w.from + 0.5f * float(i % 3) + (quick ? 0.0f : 1.0f),
                quick ? 187.5f : 195.5f, 4.0f + 1.5f * float(i % 3), clocktower::faceY,
                winding * (quick ? 1.25f : 2.25f), faceHeading((i + 1) % 4) + (quick ? 0 : 0.12f),
                clocktower::faceOut + 0.75f, 1.4f, 1.7f};
    }
    return {wave, i, w.from + 0.5f * float(i), 210.0f + 0.5f * float(i), clocktower::faceY,
            clocktower::tipY + 1.4f, winding * (2.0f + 0.25f * float(i % 2)),
            faceHeading(i % 4) + 0.2f * float(i / 4), 0.0f, 1.6f, 1.8f};
}

// The path's point at u (0 at its first key, 1 at its last). Waves 1 and 2 spiral up to the
// dial's height and run straight in to the dial for the last stretch; wave 3 starts before a
// dial and spirals up round the spire, in over the finial at the end.
Vec3 pathPoint(const Path& p, float u)
{
    const float spiral = 0.85f;
    const float s = smooth(u / spiral);
    const float room = clearance + (p.wave == 2 ? wobbleRoom : 0.0f);
    const float weave = std::sin(2 * pi * (2.5f * u + 0.37f * float(p.index)));
    if (p.wave < 2) {
        const float y = p.startY + (p.endY - p.startY) * s + 0.6f * weave * (1 - s);
        const float heading = p.endHeading - 2 * pi * p.turns * (1 - s);
        const float out = std::sqrt(2.0f) * (reachNear(y) + room) + 0.3f + 0.3f * weave;
        const float in = smooth((u - spiral) / (1 - spiral));
        return around(heading, out + (p.endDistance - out) * in, y);
    }
    // Wave 3: away from the dial first, then round and up.
    const float y = p.startY + (p.endY - p.startY) * s;
    const float heading = p.endHeading + 2 * pi * p.turns * s;
    const float out = std::sqrt(2.0f) * (reachNear(y) + room) + 0.3f + 0.3f * weave;
    const float leave = smooth(u / 0.08f);
    const float start = clocktower::faceOut + room + 0.2f;
    const float in = smooth((u - spiral) / (1 - spiral));
    const float distance = start + (out - start) * leave;
    return around(heading, distance + (p.endDistance - distance) * in, y + 0.4f * in);
}

float pathU(const Path& p, float beat) { return std::clamp((beat - p.from) / (p.to - p.from), 0.0f, 1.0f); }

void addPaths(Choreography& scene, const Choreography::Item& parent)
{
    for (int wave = 0; wave < 3; ++wave)
        for (int i = 0; i < clockpart::waves[wave].count; ++i) {
            const Path p = pathOf(wave, i);
            Choreography::Item item
                = scene.null(clockpart::waves[wave].prefix + std::to_string(i + 1));
            if (wave == 2)
                item.parent(parent);
            for (float beat = p.from;; beat = std::min(beat + keyStep, p.to)) {
                const float u = pathU(p, beat);
                const Vec3 at = pathPoint(p, u);
                // Heading and pitch along the way it grows.
                const float du = 0.01f;
                const Vec3 ahead = u + du <= 1 ? pathPoint(p, u + du) - at
                                               : at - pathPoint(p, u - du);
                const float level = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
                item.ease(Ease::Smooth)
                    .at(beat)
                    .position(at.x, at.y, at.z)
                    .rotation(std::atan2(ahead.x, ahead.z), -std::atan2(ahead.y, level), 0)
                    .scale(p.sizeFrom + (p.sizeTo - p.sizeFrom) * u, 1, 1);
                if (beat >= p.to)
                    break;
            }
        }
}

// The tower's slow quarter turn from the third wave on, eased in and out.
float parentHeading(float beat) { return 0.5f * pi * smooth((beat - 198) / 16); }

Choreography::Item addClock(Choreography& scene)
{
    Choreography::Item parent = scene.null("ClockParent");
    parent.ease(Ease::Linear).at(clockpart::firstBeat).position(0, 0, 0).rotation(0, 0, 0);
    for (float beat = 196; beat <= clockpart::lastBeat; beat += 2)
        parent.at(beat).rotation(parentHeading(beat), 0, 0);
    for (int layer = 1; layer <= 8; ++layer)
        scene.object("clock.lwo", layer).parent(parent).at(clockpart::firstBeat).position(0, 0, 0);
    return parent;
}

// Where a tube's head is at a beat, in world space (wave 3 turned with the tower).
Vec3 headAt(const Path& p, float beat)
{
    const Vec3 local = pathPoint(p, pathU(p, beat));
    if (p.wave < 2)
        return local;
    const float h = parentHeading(beat);
    return {local.x * std::cos(h) + local.z * std::sin(h), local.y,
            local.z * std::cos(h) - local.x * std::sin(h)};
}

// Cyan light riding the heads of a tube in each wave, brighter each wave and flaring on the
// bursts; warm lamps under the dials.
void addClockLights(Choreography& scene)
{
    const float cyan[3] = {0.25f, 0.85f, 1.0f};
    for (int g = 0; g < 2; ++g) {
        Choreography::Item glow = scene.light("TubeGlow" + std::to_string(g + 1),
                                              pointLight(cyan, 4, 9));
        for (float beat = clockpart::firstBeat; beat <= clockpart::lastBeat; beat += 1) {
            const int wave = beat < 180 ? 0 : (beat < 196 ? 1 : 2);
            const Path p = pathOf(wave, g == 0 ? 0 : 3);
            const Vec3 head = headAt(p, std::clamp(beat, p.from, p.to));
            const Vec3 out = Vec3{head.x, 0, head.z} * 0.15f;
            glow.ease(Ease::Smooth).at(beat).position(head.x + out.x, head.y, head.z + out.z);
        }
        glow.ease(Ease::Linear).at(clockpart::firstBeat).intensity(2);
        const float flares[][2] = {{180, 9}, {187.5f, 6}, {188, 8}, {195.5f, 6}, {196, 10}};
        for (const auto& f : flares) {
            glow.at(f[0] - 0.1f).intensity(3 + 0.15f * (f[0] - 148));
            glow.at(f[0]).intensity(f[1]);
        }
        glow.at(clockpart::lastBeat).intensity(5);
    }
    for (int k = 0; k < 4; ++k) {
        const Vec3 lamp = around(faceHeading(k), clocktower::faceOut + 1.6f, clocktower::faceY - 1.9f);
        scene.light("DialLamp" + std::to_string(k + 1), pointLight(warmLight, 3, 5))
            .at(clockpart::firstBeat)
            .position(lamp.x, lamp.y, lamp.z);
    }
}

// A camera circling the tower: keys every two beats from heading (degrees) a0 to a1, distance
// r0 to r1, height y0 to y1, looking at the axis from height t0 to t1.
void orbit(Choreography& scene, float from, float to, const float a[2], const float r[2],
           const float y[2], const float t[2])
{
    Move c = shot(scene);
    for (float beat = from; beat <= to; beat += 2) {
        const float u = (beat - from) / (to - from);
        auto mixed = [u](const float v[2]) { return v[0] + (v[1] - v[0]) * u; };
        c.look(beat, around(mixed(a) * degree, mixed(r), mixed(y)), {0, mixed(t), 0});
    }
}

void addCameras(Choreography& scene)
{
    const struct {
        float from, to, a[2], r[2], y[2], t[2];
    } shots[] = {
        {148, 164, {-150, -125}, {34, 24}, {2.5f, 5}, {7, 9}},
        {164, 180, {-100, -170}, {15, 13}, {3, 12}, {5, 13}},
        {180, 188, {172, 152}, {10.5f, 10}, {13, 14}, {13.4f, 13.6f}},
        {188, 196, {-60, -150}, {17, 16}, {17, 20}, {14, 15}},
        {196, 204, {-120, -95}, {12, 12.5f}, {1.8f, 3}, {19, 22}},
        {204, 212, {-170, -120}, {22, 19}, {12, 14}, {15, 16}},
        {212, 216, {-135, -140}, {24, 36}, {9, 16}, {14, 14}},
    };
    for (const auto& s : shots)
        orbit(scene, s.from, s.to, s.a, s.r, s.y, s.t);
}

Choreography clockScene(const TownHeights& town)
{
    Choreography scene(clockpart::firstBeat, clockpart::lastBeat);
    // Cameras first: the camera-select envelope counts them in file order.
    addCameras(scene);
    addMoonlight(scene);
    addStreetLights(scene);
    addClockLights(scene);
    placeLandmarks(scene, town);
    const Choreography::Item parent = addClock(scene);
    addPaths(scene, parent);
    return scene;
}

// A pulse on each burst: up to its height on the beat, gone a beat and a half later.
std::vector<TuningKey> pulses(float rest, std::initializer_list<std::array<float, 2>> at)
{
    std::vector<TuningKey> keys = {{clockpart::firstBeat, rest}};
    for (const auto& p : at) {
        keys.push_back({p[0] - 0.05f, rest});
        keys.push_back({p[0], p[1]});
        keys.push_back({p[0] + 1.5f, rest});
    }
    keys.push_back({clockpart::lastBeat, rest});
    return keys;
}

CacheWriter clockCache()
{
    using namespace clockpart;
    // The tower stands 10 to 35 m from the cameras: sharp from 4 to 26 m, fully blurred 90 m
    // beyond, so the wall and roofs behind soften. Glow above 0.5 in three passes: the cyan
    // tubes and the bursts bloom wide. Flashes on the bursts, the strongest on the crashes.
    std::vector<TuningKey> exposure
        = pulses(1.0f, {{180, 1.9f}, {187.5f, 1.35f}, {188, 1.6f}, {195.5f, 1.35f}, {196, 1.9f}});
    CacheWriter cache = partCache({15, 11, 90, 2, 3, 0.5f, 1.2f, 0.03f},
                                  {std::begin(cuts), std::end(cuts)}, tuningEnvelope(exposure));
    // The tubes' metal repeats every 2 m along them, four times round.
    cache.floats({0.5f, 4.0f, 0.5f});
    // Cells per metre: coarse cubes on the flicker at 188 and as the dissolve begins, finer
    // bar by bar to the finest by 210.
    cache.envelope(*tuningEnvelope({{148, 3}, {188, coarsestCells, 4}, {189, 3, 4},
                                    {204, coarsestCells, 4}, {206, 3, 4}, {208, 4, 4},
                                    {210, finestCells, 4}, {216, finestCells}}));
    // Cubes for the half beat of the crash at 188 and the two bars from 204.
    cache.envelope(*tuningEnvelope({{148, 0, 4}, {188, 1, 4}, {188.5f, 0, 4}, {204, 1, 4},
                                    {212, 0, 4}, {216, 0}}));
    // The distortion field (the blit engine's phase, tiling and strength come from d2, d3 and
    // d1): a jolt on each burst and a steady shimmer while the tower is cubes, its phase
    // drifting all through.
    std::vector<TuningKey> strength = pulses(0, {{180, 0.014f}, {188, 0.01f}, {196, 0.014f}});
    for (const TuningKey& k : std::initializer_list<TuningKey>{
             {203.95f, 0}, {204, 0.012f}, {205.5f, 0.004f}, {211.5f, 0.004f}, {212.5f, 0}})
        strength.push_back(k);
    cache.envelope(*tuningEnvelope(strength));
    cache.envelope(*tuningEnvelope({{148, 0}, {216, 6.8f}}));
    cache.envelope(*tuningEnvelope({{148, 2}, {203.9f, 2}, {204, 3.5f}, {212, 3.5f}, {213, 2}}));
    return cache;
}

} // namespace

SceneContent clockContent(const TownHeights& town) { return {clockScene(town), clockCache()}; }

} // namespace tools
