// The metaballs' scene file and cache. The blob flows round the fountain, from the square's
// south-east quarter through the east to the north, at a speed that follows the music (slow
// while it wells up and while it merges at 124, quick in the flowing bars), its grid riding
// with it. What the balls do, by the section's chords:
//   100-108  (Dm9, crash)  balls well up out of the paving, four on the crash, then two on each
//                          eighth, and gather;
//   108-116  (Am9)         one blob, the balls turning inside it;
//   116-124  (Fmaj7)       the calm bars: the blob stretches out along its way;
//   124-132  (Em7, the arpeggio comes in)  it snaps together on the beat, droplets leap out of it;
//   132-140  (Dm9)         three blobs part and meet again on every downbeat;
//   140-144  (E7)          one swirl, tightening;
//   144-148  (the fill and the riser into the clock)  a column rising out of the swirl.
// Every ball swells on each kick and more on the half-time accents (one and three of the bar).
// Shots, in camera order (the cuts in meta::cuts fall on the chord changes and the fill):
//   0 (100-108) crane down in the south-east corner onto the blob welling up;
//   1 (108-116) low beside the blob, keeping pace with it;
//   2 (116-124) from across the fountain, the stretched blob beyond its column;
//   3 (124-132) low, looking up at the merge and the droplets;
//   4 (132-140) high over the fountain, turning above the three blobs;
//   5 (140-144) ahead of the swirl, pushing in on its copper;
//   6 (144-148) craning up with the column.
// Lights of its own: a warm key above the blob on the fountain's side and a deep orange rim
// light low on the far side, both riding with it; the rest is the town's (TownScene.h).
#include "MetaScene.h"

#include "TownLayout.h"
#include "TownScene.h"
#include "core/Rng.h"
#include "scene/Envelope.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;
constexpr float degree = pi / 180;
// The grid's centre: on a circle round the fountain, high enough that a ball below the paving
// (the welling) stays inside the grid.
constexpr float flowRadius = 9.2f;
constexpr float gridY = 2.5f;
// Keys every half beat: the beat pulses need their trough between two kicks.
constexpr float keyStep = 0.5f;
constexpr uint32_t ballSeed = 4711;

float smooth(float from, float to, float x)
{
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// The blob's speed round the fountain, degrees a beat, at beats: slow while it wells up, quick
// through the flowing bars, held back round the merge at 124 and as the column rises.
const float flowSpeed[][2] = {{100, 0.4f}, {106, 1.2f}, {110, 4.5f}, {120, 5.0f}, {124, 1.5f},
                              {129, 1.5f}, {133, 4.5f}, {139, 4.0f}, {143, 1.5f}, {148, 0.5f}};
constexpr float flowStart = -48; // degrees from +x towards +z: the south-east quarter

// The angle reached at a beat: the speed integrated (piecewise linear, so exactly).
float flowAngle(float beat)
{
    float angle = flowStart;
    for (size_t k = 0; k + 1 < std::size(flowSpeed); ++k) {
        const float b0 = flowSpeed[k][0], b1 = flowSpeed[k + 1][0];
        if (beat <= b0)
            break;
        const float b = std::min(beat, b1);
        const float s0 = flowSpeed[k][1];
        const float s1 = s0 + (flowSpeed[k + 1][1] - s0) * (b - b0) / (b1 - b0);
        angle += (s0 + s1) * 0.5f * (b - b0);
    }
    return angle;
}

// A point round the fountain: angle in degrees, distance from its centre, height.
Vec3 around(float angle, float distance, float y)
{
    return {town::centreX + distance * std::cos(angle * degree), y,
            town::centreZ + distance * std::sin(angle * degree)};
}

Vec3 gridCentre(float beat) { return around(flowAngle(beat), flowRadius, gridY); }

// Where the blob is going (along the circle) and the way out from the fountain.
Vec3 forwardAt(float beat)
{
    const float a = flowAngle(beat) * degree;
    return {-std::sin(a), 0, std::cos(a)};
}
Vec3 outwardAt(float beat)
{
    const float a = flowAngle(beat) * degree;
    return {std::cos(a), 0, std::sin(a)};
}

// 1 on every beat (the kick), 0 half-way between: sampled every half beat, the keys' curve is
// a smooth swell.
float kickPulse(float beat) { return 0.5f + 0.5f * std::cos(2 * pi * beat); }
// 1 on one and three of the bar (the downbeat and the clap), 0 on two and four.
float accentPulse(float beat) { return 0.5f + 0.5f * std::cos(pi * beat); }

// What each ball keeps from beat to beat: a direction in the blob (spread evenly over the
// sphere), how far out along it, a phase and a turning speed, when it wells up.
struct Ball {
    Vec3 direction;
    float reach, phase, spin, start;
    int group;
};

std::vector<Ball> makeBalls()
{
    Rng rng(ballSeed);
    std::vector<Ball> balls(meta::ballCount);
    for (int i = 0; i < meta::ballCount; ++i) {
        Ball& b = balls[size_t(i)];
        const float y = 1 - 2 * (float(i) + 0.5f) / float(meta::ballCount);
        // The golden angle between neighbours: a spiral that covers the sphere evenly.
        const float ring = std::sqrt(std::max(0.0f, 1 - y * y)), a = float(i) * 2.3999632f;
        b.direction = {ring * std::cos(a), y, ring * std::sin(a)};
        b.reach = std::cbrt(0.2f + 0.8f * (rng.next() * 0.5f + 0.5f));
        b.phase = (rng.next() + 1) * pi;
        b.spin = (0.2f + 0.12f * rng.next()) * (i % 2 ? 1.0f : -1.0f);
        // Four on the crash, then two at a time on the eighths.
        b.start = meta::firstBeat + 0.5f * float(std::max(0, i / 2 - 1));
        b.group = i % 3;
    }
    return balls;
}

// A ball in a formation: its place relative to the point of the paving under the grid's centre
// (x forward along the flow, y up, z out from the fountain) and its size.
struct Pose {
    Vec3 local;
    float scale;
};

Vec3 turned(Vec3 d, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * d.x - s * d.z, d.y, s * d.x + c * d.z};
}

// Up out of the paving (from below the ground, where the town hides it), the first balls in
// the middle, the later ones round them, drawing together.
Pose welling(const Ball& b, float beat)
{
    const float age = beat - b.start;
    const float order = (b.start - meta::firstBeat) / 6;
    const float spread = (0.8f + 2.8f * order) * b.reach * (1 - 0.25f * smooth(0, 6, age));
    const Vec3 at{spread * std::cos(b.phase), -0.5f + 0.8f * smooth(0, 2, age),
                  spread * std::sin(b.phase)};
    return {at, age < 0 ? 0.0f : 0.55f + 0.2f * smooth(0, 3, age)};
}

// One blob resting on the paving, the balls turning inside it; it draws in on the accents.
Pose gathered(const Ball& b, float beat)
{
    const float r = 3.0f * b.reach * (1 - 0.25f * accentPulse(beat));
    const Vec3 d = turned(b.direction, b.spin * (beat - meta::firstBeat));
    return {{d.x * r * 1.15f, 0.6f + d.y * r * 0.5f, d.z * r}, 0.7f};
}

// Stretched out along the way it flows, the balls sloshing from end to end.
Pose stretched(const Ball& b, float beat)
{
    const float along = 4.2f * b.reach * std::sin(b.phase + 0.45f * (beat - 116));
    return {{along, 0.9f + 0.7f * b.direction.y + 0.3f * std::sin(0.9f * beat + b.phase),
             1.8f * b.direction.z},
            0.7f};
}

// Snapped together; every fifth ball leaps out as a droplet (one a beat from 125) and falls
// back in.
Pose merged(const Ball& b, float beat, int index)
{
    const float r = 1.6f * b.reach * (1 - 0.2f * accentPulse(beat));
    const Vec3 d = turned(b.direction, b.spin * (beat - meta::firstBeat));
    Pose p{{d.x * r, 1.2f + d.y * r * 0.8f, d.z * r}, 0.95f - 0.1f * smooth(124, 128, beat)};
    if (index % 5 == 0) {
        const float u = std::clamp((beat - (125.0f + float(index / 5))) / 2.0f, 0.0f, 1.0f);
        p.local.y += 3.6f * 4 * u * (1 - u);
        p.local = p.local + Vec3{d.x, 0, d.z} * (1.5f * u * (1 - u) * 4);
        p.scale -= 0.25f * std::sin(pi * u);
    }
    return p;
}

// Three blobs, apart half-way through each bar and together again on its downbeat: one ahead,
// one behind, one out away from the fountain, the three swaying round the middle.
Pose split(const Ball& b, float beat)
{
    const float apart = std::pow(std::sin(pi * (beat - 132) / 4), 2.0f);
    const float ways[3] = {0, pi, pi / 2};
    const float a = ways[b.group] + 0.35f * std::sin(0.8f * (beat - 132));
    const Vec3 centre{3.9f * apart * std::cos(a), 0.9f, 3.9f * apart * std::sin(a)};
    const float r = 1.2f * b.reach;
    const Vec3 d = turned(b.direction, b.spin * (beat - meta::firstBeat));
    return {centre + Vec3{d.x * r, d.y * r * 0.8f, d.z * r}, 0.75f};
}

// One swirl, its ring tightening towards the fill.
Pose swirl(const Ball& b, float beat)
{
    const float ring = 3.2f - 1.6f * smooth(140, 144, beat);
    const float a = b.phase + (b.spin > 0 ? 1.1f : 0.9f) * (beat - 140);
    return {{ring * std::cos(a), 1.0f + 0.7f * b.direction.y + 0.4f * std::sin(2 * a),
             ring * std::sin(a)},
            0.8f};
}

// A column rising out of the swirl, the balls smaller towards its top.
Pose column(const Ball& b, float beat, int index)
{
    const float h = float(index) / float(meta::ballCount - 1);
    const float rise = smooth(144, 147.5f, beat);
    const float r = 1.1f * (1 - 0.5f * h) + 0.8f * (1 - rise);
    const float a = b.phase * 0.3f + 3 * pi * h + 1.6f * (beat - 144);
    return {{r * std::cos(a), 0.5f + 6.5f * h * rise, r * std::sin(a)}, 0.8f - 0.35f * h};
}

// The formations in turn, each blending into the next over its window (the converging ones
// arrive on their beat).
Pose poseAt(const Ball& b, int index, float beat)
{
    const struct {
        float from, to;
    } windows[] = {{106, 110}, {116, 119}, {122, 124}, {131, 133}, {139, 141}, {143.5f, 145}};
    const Pose poses[] = {welling(b, beat), gathered(b, beat),     stretched(b, beat),
                          merged(b, beat, index), split(b, beat), swirl(b, beat),
                          column(b, beat, index)};
    Pose p = poses[0];
    for (size_t k = 0; k < std::size(windows); ++k) {
        const float w = smooth(windows[k].from, windows[k].to, beat);
        if (w <= 0)
            break;
        p.local = mix(p.local, poses[k + 1].local, w);
        p.scale = p.scale + (poses[k + 1].scale - p.scale) * w;
    }
    if (p.scale > 0)
        p.scale = std::min(meta::maxScale,
                           p.scale * (1 + 0.07f * kickPulse(beat) + 0.07f * accentPulse(beat)));
    return p;
}

// The ball's offset from the grid's centre in world axes, kept far enough inside the grid that
// its field (radius ballRadius·v, v at most scale + sizeSwing) never reaches a face.
Vec3 inGrid(Vec3 offset, float scale)
{
    const float margin
        = meta::gridHalf - meta::ballRadius * (std::max(scale, 0.0f) + meta::sizeSwing) - 0.3f;
    return {std::clamp(offset.x, -margin, margin), std::clamp(offset.y, -margin, margin),
            std::clamp(offset.z, -margin, margin)};
}

void addBalls(Choreography& scene)
{
    const std::vector<Ball> balls = makeBalls();
    for (int i = 0; i < meta::ballCount; ++i) {
        Choreography::Item ball = scene.null("MetaBall" + std::to_string(i + 1));
        bool on = false;
        for (float beat = meta::firstBeat; beat <= meta::lastBeat; beat += keyStep) {
            const Pose p = poseAt(balls[size_t(i)], i, beat);
            const Vec3 forward = forwardAt(beat), out = outwardAt(beat);
            const Vec3 offset = inGrid(
                forward * p.local.x + Vec3{0, p.local.y - gridY, 0} + out * p.local.z, p.scale);
            const Vec3 at = gridCentre(beat) + offset;
            ball.ease(Ease::Smooth).at(beat).position(at.x, at.y, at.z);
            // Off (0) until it wells up, then straight on at a small size: a curve from 0 would
            // pass through sizes the part cannot draw.
            if (p.scale > 0) {
                ball.ease(on ? Ease::Smooth : Ease::Step).at(beat).scale(p.scale);
                on = true;
            } else if (beat == meta::firstBeat) {
                ball.ease(Ease::Linear).at(beat).scale(0);
            }
        }
    }
}

void addGrid(Choreography& scene)
{
    Choreography::Item grid = scene.null("CubeGrid");
    for (float beat = meta::firstBeat; beat <= meta::lastBeat; beat += keyStep) {
        const Vec3 at = gridCentre(beat);
        grid.at(beat).position(at.x, at.y, at.z);
    }
}

// The blob's middle at a beat, raised by the given height.
Vec3 blob(float beat, float up) { return gridCentre(beat) + Vec3{0, up - gridY, 0}; }

void addCameras(Choreography& scene)
{
    auto angle = flowAngle;
    { // 0: crane down in the south-east corner onto the balls welling up.
        Move c = shot(scene);
        const float keys[][3] = {{100, 12, 19}, {104, 6, 18.3f}, {108, 2.5f, 17.5f}};
        for (const auto& k : keys)
            c.look(k[0], around(angle(k[0]) - 40 + 20 * (k[0] - 100) / 8, k[2], k[1]),
                   blob(k[0], 0.3f + 0.1f * (k[0] - 100)));
    }
    { // 1: low beside the blob, keeping pace with it.
        Move c = shot(scene);
        for (float b = 108; b <= 116; b += 8.0f / 3)
            c.look(b, around(angle(b) - 25, 18.5f, 1.4f), blob(b, 1.0f));
    }
    { // 2: from across the fountain, the stretched blob beyond its column.
        Move c = shot(scene);
        for (float b = 116; b <= 124; b += 4)
            c.look(b, around(angle(b) + 130 + 2 * (b - 116), 9.0f, 5.5f), blob(b, 0.6f));
    }
    { // 3: low, looking up at the merge and the droplets.
        Move c = shot(scene);
        for (float b = 124; b <= 132; b += 4)
            c.look(b, around(angle(b) + 30, 18.5f, 0.6f + 0.12f * (b - 124)),
                   blob(b, 2.0f + 0.12f * (b - 124)));
    }
    { // 4: high over the fountain, turning above the three blobs.
        Move c = shot(scene);
        for (float b = 132; b <= 140; b += 4)
            c.look(b, around(angle(b) + 40 - 5 * (b - 132), 2.5f, 12.0f), blob(b, 0.5f));
    }
    { // 5: ahead of the swirl, pushing in on its copper as it tightens.
        Move c = shot(scene);
        for (float b = 140; b <= 144; b += 2) {
            const float u = (b - 140) / 4;
            c.look(b, blob(b, 3.0f - 0.8f * u) + forwardAt(b) * (11.0f - 2.5f * u)
                          + outwardAt(b) * 1.5f,
                   blob(b, 1.0f));
        }
    }
    { // 6: craning up with the column.
        Move c = shot(scene);
        for (float b = 144; b <= 148; b += 2) {
            const float u = (b - 144) / 4;
            c.look(b, around(angle(b) - 35 - 6 * u, 18.5f + 0.8f * u, 1.0f + 2.5f * u),
                   blob(b, 1.5f + 2.4f * u));
        }
    }
}

// A warm key light above the blob on the fountain's side and a deep orange rim low on the far
// side, both riding with it and turning slowly round it.
void addCopperLights(Choreography& scene)
{
    const float rimColour[3] = {1.0f, 0.42f, 0.12f};
    Choreography::Item key = scene.light("CopperKey", pointLight(warmLight, 16, 14));
    Choreography::Item rim = scene.light("CopperRim", pointLight(rimColour, 10, 11));
    for (float beat = meta::firstBeat; beat <= meta::lastBeat; beat += 2) {
        const float turn = 0.03f * (beat - meta::firstBeat);
        const Vec3 in = turned(outwardAt(beat), pi + 0.5f - turn);
        const Vec3 far = turned(outwardAt(beat), -0.7f - turn);
        const Vec3 k = blob(beat, 4.5f) + in * 5.0f, r = blob(beat, 1.8f) + far * 5.5f;
        key.at(beat).position(k.x, k.y, k.z);
        rim.at(beat).position(r.x, r.y, r.z);
    }
}

Choreography metaScene(const TownHeights& town)
{
    Choreography scene(meta::firstBeat, meta::lastBeat);
    // Cameras first: the camera-select envelope counts them in file order.
    addCameras(scene);
    addMoonlight(scene);
    addStreetLights(scene);
    addCopperLights(scene);
    placeLandmarks(scene, town);
    addGrid(scene);
    addBalls(scene);
    return scene;
}

CacheWriter metaCache()
{
    // The blob stands 8 to 16 m from the cameras: sharp from 3 to 21 m, fully blurred 80 m
    // beyond, so the far fronts of the square soften behind it. Glow above a luminance of 0.55,
    // three iterations: the metal's highlights and the lamps bloom wide. A little less grain
    // than the intro's rain. The intro hands over at full exposure: a lift on the crash at 100,
    // a smaller one as the blob snaps together at 124. (On the copper the town's detail grain,
    // 8 repeats a base repeat, comes out at some 35 cm.)
    CacheWriter cache = partCache({12, 9, 80, 2, 3, 0.55f, 1.1f, 0.03f},
                                  {std::begin(meta::cuts), std::end(meta::cuts)},
                                  tuningEnvelope({{100, 1.3f}, {101.5f, 1.0f}, {123.95f, 1.0f},
                                                  {124, 1.15f, 4}, {125.5f, 1.0f}, {148, 1.0f}}));
    // The copper's textures repeat every 2.9 m on every axis of the triplanar mapping.
    cache.floats({0.35f, 0.35f, 0.35f});
    cache.floats({meta::ballStrength, meta::ballRadius});
    // The field's decay a frame: fresh while the balls well up, viscous trails through the
    // flowing bars, crisp for the merge at 124 and the three blobs' dance, thick again in the
    // swirl, fresh at the end so the clock starts clean.
    cache.envelope(*tuningEnvelope({{100, 0.0f}, {108, 0.25f}, {116, 0.35f}, {123, 0.35f},
                                    {124, 0.1f}, {132, 0.15f}, {140, 0.3f}, {146, 0.2f},
                                    {148, 0.0f}}));
    return cache;
}

} // namespace

SceneContent metaContent(const TownHeights& town) { return {metaScene(town), metaCache()}; }

} // namespace tools
