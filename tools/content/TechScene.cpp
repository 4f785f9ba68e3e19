// The tech part's scene file and cache. The music is the theme in full over Am F C G (a chord a
// bar) with four on the floor and claps on two and four: the call from 256 (a crash), its answer
// from 272, the climb from 288, a snare build and riser from 312 into the crash on 320, then the
// outro, the drums gone. Three robots stand round the fountain, eight metres out, backs to it:
//   256-264  stamping one after another, a stamp a bar each, as the cubes of the robot part
//            come together into them;
//   264-272  stamping on every kick;
//   272-288  a march a third of the way round the fountain, each to the next one's place;
//   288-304  facing out again, each rearing up to roar in its bar (288, 292, 296), all three at
//            300, while the others go to cubes;
//   304-310  turning on the spot to face the fountain, a step on every kick;
//   310-318  stamping at each other, arms raised, the cubes flickering through the build;
//   318-324  braced, then rearing up to roar together on the crash at 320, blown into cubes that
//            come back together;
//   324-336  still, heads and arms lowered, under the end text.
// Shots, in camera order (cuts on the bars and phrases, techpart::cuts):
//    0 (256-260) down the south street into the square on the crash;
//    1 (260-264) low in front of robot 1, arcing across it;
//    2 (264-268) low in front of robot 2;
//    3 (268-272) high from the south-east, rising;
//    4 (272-280) from outside the ring beside robot 1, going round with it;
//    5 (280-288) from the fountain's rim, robot 2 marching past;
//    6 (288-292) low in front of robot 1 as it roars, pushing in;
//    7 (292-296) robot 2's roar from its right;
//    8 (296-300) robot 3's roar from above its left shoulder;
//    9 (300-304) high over the south-east of the square, turning, the three roaring;
//   10 (304-312) swooping down behind robot 3 as they turn to the fountain;
//   11 (312-316) over robot 2's shoulder at robots 1 and 3 stamping across the fountain;
//   12 (316-336) from the north-east of the square across the fountain at robot 2, all three in
//                the picture: held through the roar, then craning up over the square's north
//                edge, calm for the end text.
// The robots move as the robot part's creature does (ZidovaMotion.h): the body's place and
// heading, each foot landing under its hip where the body will be a little after it lands.
#include "TechScene.h"

#include "TownLayout.h"
#include "TownScene.h"
#include "scene/Envelope.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

namespace tools {

namespace {

using namespace zidovamotion;
using techpart::firstBeat;
using techpart::lastBeat;

const Vec3 centre{town::centreX, 0, town::centreZ};
constexpr float ring = 8; // the robots' distance from the fountain's middle
// Where each robot stands when the part opens, as a heading from the fountain's middle: south,
// north-east, north-west. The march takes each a third of the way round, to the next one's place.
const float home[techpart::robotCount] = {pi, pi / 3, -pi / 3};
constexpr float marchFrom = 272, marchTo = 287, marchRamp = 1.5f;

float mix(float a, float b, float u) { return a + (b - a) * u; }
float radians(float degrees) { return degrees * pi / 180; }

// How far a move from `from` to `to` has come, 0 to 1, at an even pace that takes `ramp` beats
// to build up and as long to die away.
float moved(float beat, float from, float to, float ramp)
{
    const float t = std::clamp(beat, from, to) - from, length = to - from;
    const float full = length - ramp;
    const float rising = std::min(t, ramp);
    float s = rising * rising / (2 * ramp) + std::clamp(t - ramp, 0.0f, full - ramp);
    if (t > full) {
        const float d = t - full;
        s += d - d * d / (2 * ramp);
    }
    return s / full;
}

// The march's pace, 0 standing to 1 at full stride.
float marchPace(float beat)
{
    return smooth(marchFrom, marchFrom + marchRamp, beat)
        * (1 - smooth(marchTo - marchRamp, marchTo, beat));
}

// Where a robot is round the fountain (a heading from its middle).
float ringAngle(int robot, float beat)
{
    return home[robot] + 2 * pi / 3 * moved(beat, marchFrom, marchTo, marchRamp);
}

// The robots' heading away from the fountain: out (0), along the march (a quarter turn), in to
// it (half a turn) from the turn at 304.
float turnedFromOut(float beat)
{
    return pi / 2
            * (smooth(marchFrom, marchFrom + 2, beat) - smooth(marchTo - 2, marchTo + 0.5f, beat))
        + pi * smooth(304, 310, beat);
}

// The point under a robot's body and its heading, before the sway of its steps.
struct Footing {
    Vec3 at;
    float heading;
};

Footing footing(int robot, float beat)
{
    const float a = ringAngle(robot, beat);
    return {centre + Vec3{std::sin(a), 0, std::cos(a)} * ring, a + turnedFromOut(beat)};
}

// ---------------------------------------------------------------------------------------------
// The steps: when each foot lands, how high it is lifted before and how long it swings.

struct Landing {
    float beat;
    int foot;
    float rise, swing;
};

std::vector<Landing> landings(int robot)
{
    std::vector<Landing> steps;
    // A stamp a bar, the robots one after another on the bar's first beats, the feet in turn.
    for (int bar = 0; bar < 2; ++bar)
        steps.push_back({256.0f + 4.0f * float(bar) + float(robot), bar, 0.55f, 1.0f});
    // Then a step on every kick, each robot leading with another foot: on the spot, round the
    // fountain, turning to it, stamping at it, the last two the hardest.
    for (int b = 264; b <= 317; ++b) {
        if (b >= 288 && b < 304)
            continue;
        const bool marching = b >= 272 && b < 288;
        steps.push_back({float(b), (b + robot) % 2, marching ? 0.12f : (b >= 316 ? 0.5f : 0.3f),
                         0.75f});
    }
    return steps;
}

// Each foot stands from its landing until it lifts for the next, under its hip where the body
// will be a little after it lands (the middle of a step's stand while marching). Both stand
// where the robot stands as the part opens, and the last stand holds to the end.
std::vector<Stand> stands(int robot, int foot)
{
    const Footing first = footing(robot, firstBeat);
    std::vector<Stand> result = {
        {firstBeat - 8, lastBeat + 8, ankleUnder(first.at, first.heading, foot), first.heading}};
    for (const Landing& step : landings(robot)) {
        if (step.foot != foot)
            continue;
        result.back().lift = step.beat - step.swing;
        const Footing f = footing(robot, step.beat + 0.625f);
        result.push_back({step.beat, lastBeat + 8, ankleUnder(f.at, f.heading, foot), f.heading,
                          step.rise});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The body and the rest of its limbs, as functions of the beat.

// 1 as a foot comes down, falling away within a quarter beat: the weight landing.
float stamp(int robot, float beat)
{
    float sum = 0;
    for (const Landing& step : landings(robot))
        if (beat >= step.beat)
            sum += std::exp(-(beat - step.beat) / 0.2f) * std::min(1.0f, step.rise / 0.3f);
    return std::min(sum, 1.0f);
}

// Stepping on the spot or marching, 0 standing.
float stepping(float beat)
{
    return smooth(263.5f, 264.5f, beat) * (1 - smooth(287, 288, beat))
        + smooth(303.5f, 304.5f, beat) * (1 - smooth(317, 318, beat));
}

// Rearing up to roar: each robot in its bar of the climb, all three at 300 and on the crash.
float roar(int robot, float beat)
{
    const float own = 288 + 4 * float(robot);
    const float solo
        = smooth(own + 0.2f, own + 0.9f, beat) * (1 - smooth(own + 3, own + 3.8f, beat));
    const float together = smooth(300.2f, 300.9f, beat) * (1 - smooth(303, 303.9f, beat))
        + smooth(318.8f, 319.9f, beat) * (1 - smooth(322, 325, beat));
    return std::max(solo, together);
}
// Crouching for the roar on the crash.
float brace(float beat) { return smooth(316.5f, 318, beat) * (1 - smooth(318.8f, 319.8f, beat)); }
// Arms held up while they stamp at each other.
float armsUp(float beat) { return smooth(309.5f, 311, beat) * (1 - smooth(318.5f, 319.8f, beat)); }
// The outro's stillness: heads and arms lowered, breathing.
float rest(float beat) { return smooth(323, 330, beat); }
// 1 on a clap (two and four of each bar), falling away within a quarter beat.
float clap(float beat)
{
    const float inBar = std::fmod(beat - firstBeat, 2.0f);
    return inBar >= 1 ? std::exp(-(inBar - 1) / 0.18f) : 0.0f;
}
// The step's phase: a robot's left foot lands at 0 (mod 2π), its right at π.
float stridePhase(int robot, float beat) { return pi * (beat + float(robot) - firstBeat); }

BodyPose bodyAt(int robot, float beat)
{
    const Footing f = footing(robot, beat);
    const float w = stepping(beat), phase = stridePhase(robot, beat), r = roar(robot, beat);
    const float b = brace(beat), s = stamp(robot, beat);
    const float sway = std::cos(phase - 0.6f * pi);
    const float breath = 0.025f * std::sin(pi * (beat + float(robot)) / 2);
    const Vec3 at = f.at + leftOf(f.heading) * (0.07f * w * sway)
        + Vec3{0, bodyHeight - 0.1f * s + 0.12f * r - 0.25f * b + breath, 0};
    return {at, f.heading + 0.05f * w * std::sin(phase),
            0.05f * w + 0.08f * s - 0.3f * r + 0.14f * b + 0.05f * rest(beat),
            -0.035f * w * sway};
}

// Where a robot's chest is, for the cameras and lights.
Vec3 chest(int robot, float beat) { return bodyAt(robot, beat).at + Vec3{0, 0.1f, 0}; }

Mat3 headTurn(int robot, float beat)
{
    const float r = roar(robot, beat), calm = rest(beat);
    const float sweep = 0.3f * std::sin(2 * pi * (beat - firstBeat + 2 * float(robot)) / 8);
    const float shake = 0.12f * std::sin(3 * pi * beat);
    return rotation(sweep * (1 - r) * (1 - 0.7f * calm) + shake * r,
                    -0.05f - 0.36f * r + 0.28f * brace(beat) + 0.3f * calm
                        + 0.05f * stamp(robot, beat),
                    0);
}

Mat3 jawTurn(int robot, float beat)
{
    return rotation(0, 0.05f + roar(robot, beat) * (0.38f + 0.25f * clap(beat)), 0);
}

Mat3 tailTurn(int robot, float beat, int segment)
{
    const float w = stepping(beat) * marchPace(beat), k = float(segment + 1);
    const float r = roar(robot, beat);
    const float lash = 0.3f * (r + brace(beat)) * std::sin(2 * pi * (beat - firstBeat) - k);
    const float idle = 0.08f * std::sin(pi * beat / 2 - k + float(robot));
    const float droop[3] = {-0.06f, 0.05f, 0.08f};
    return rotation(0.15f * w * std::sin(stridePhase(robot, beat) - 0.8f * k) + lash + idle,
                    droop[segment] + 0.2f * r + 0.1f * rest(beat), 0);
}

// side: 1 left, -1 right. The arms pump with the march, spread to roar and rise over the head
// while they stamp at each other.
Mat3 upperArmTurn(int robot, float beat, float side)
{
    const float w = marchPace(beat), up = armsUp(beat), spread = roar(robot, beat) * (1 - up);
    const float swing = 0.3f * w * std::cos(stridePhase(robot, beat)) * side;
    return rotation(0, -0.55f + swing - 1.9f * up - 0.6f * spread + 0.25f * rest(beat),
                    side * (0.12f + 0.35f * up + 0.6f * spread - 0.08f * rest(beat)));
}

Mat3 forearmTurn(int robot, float beat, float side)
{
    const float w = marchPace(beat), up = armsUp(beat), spread = roar(robot, beat);
    return rotation(0, -0.95f + 0.15f * w * std::sin(stridePhase(robot, beat)) * side
                           + 0.5f * spread + 0.45f * up + 0.2f * rest(beat),
                    0);
}

Performance performance(int robot)
{
    Performance act{firstBeat, lastBeat,
                    [robot](float b) { return bodyAt(robot, b); },
                    [robot](float b) { return headTurn(robot, b); },
                    [robot](float b) { return jawTurn(robot, b); },
                    [robot](float b, int s) { return tailTurn(robot, b, s); },
                    [robot](float b, float side) { return upperArmTurn(robot, b, side); },
                    [robot](float b, float side) { return forearmTurn(robot, b, side); },
                    {stands(robot, 0), stands(robot, 1)}};
    return act;
}

// ---------------------------------------------------------------------------------------------
// The scene file's other items.

// The point the cubes are blown from: round the inside of the ring, a turn every 16 beats, in
// and out between the robots' backs, rising and falling; at the fountain's middle for the crash
// on 320, so the three burst outwards together, and staying there.
Vec3 distortAt(float beat)
{
    const float t = beat - firstBeat, a = home[0] + pi / 3 + 2 * pi * t / 16;
    const float out = 5.5f + 1.5f * std::sin(2 * pi * t / 6);
    const Vec3 sweep = centre + Vec3{std::sin(a), 0, std::cos(a)} * out
        + Vec3{0, 2.4f + 0.6f * std::sin(pi * t / 4), 0};
    return sweep + (centre + Vec3{0, 2.5f, 0} - sweep) * smooth(316, 319.5f, beat);
}

void addDistort(Choreography& scene)
{
    Choreography::Item distort = scene.null("Distort");
    for (float beat = firstBeat; beat <= lastBeat + 1e-3f; beat += 0.5f) {
        const Vec3 p = distortAt(beat);
        distort.at(beat).position(p.x, p.y, p.z);
    }
}

// A point round a pivot on the ground: heading from it, distance and height.
Vec3 around(Vec3 pivot, float heading, float distance, float height)
{
    return Vec3{pivot.x, 0, pivot.z} + Vec3{std::sin(heading), 0, std::cos(heading)} * distance
        + Vec3{0, height, 0};
}

// A shot's eye or target at a beat, given how far the shot has come (0 to 1, easing in and out).
using Aim = std::function<Vec3(float beat, float e)>;

// A robot seen from round its heading, from `a` degrees off its front to `b`, at a distance
// and height that move with the shot.
Aim facing(int robot, float a, float b, float near0, float near1, float y0, float y1)
{
    return [=](float beat, float e) {
        const Footing f = footing(robot, beat);
        return around(f.at, f.heading + radians(mix(a, b, e)), mix(near0, near1, e),
                      mix(y0, y1, e));
    };
}
// Round the fountain, from heading a to b (degrees) off its middle.
Aim circling(float a, float b, float near0, float near1, float y0, float y1)
{
    return [=](float, float e) {
        return around(centre, radians(mix(a, b, e)), mix(near0, near1, e), mix(y0, y1, e));
    };
}
Aim chestOf(int robot, float lift)
{
    return [=](float beat, float) { return chest(robot, beat) + Vec3{0, lift, 0}; };
}
Aim overFountain(float y0, float y1)
{
    return [=](float, float e) { return centre + Vec3{0, mix(y0, y1, e), 0}; };
}

// The shots listed at the top of this file, in camera order.
struct Shot {
    Aim eye, target;
};
const std::vector<Shot>& shots()
{
    static const std::vector<Shot> list = {
        {[](float, float e) { return centre + Vec3{0.8f, mix(19, 6.5f, e), mix(-36, -21, e)}; },
         overFountain(1, 2.2f)},
        {facing(0, 25, -20, 9, 8, 1.0f, 1.4f), chestOf(0, 0.4f)},
        {facing(1, 50, 15, 7.5f, 6.5f, 1.8f, 1.0f), chestOf(1, 0.3f)},
        {circling(105, 135, 18.5f, 18.5f, 9, 12), overFountain(1.8f, 1.8f)},
        {[](float b, float) { return around(centre, ringAngle(0, b) - radians(5), 16, 3.5f); },
         overFountain(2, 2)},
        {[](float b, float) { return around(centre, ringAngle(1, b) + radians(85), 4.5f, 0.9f); },
         chestOf(1, 0.2f)},
        {facing(0, 20, 8, 9.5f, 8, 1.0f, 1.0f), chestOf(0, 0.2f)},
        {facing(1, -30, -15, 8.5f, 7.5f, 1.2f, 1.2f), chestOf(1, 0.2f)},
        {facing(2, 35, 20, 8, 8, 4.5f, 3), chestOf(2, 0)},
        {circling(110, 130, 15, 15, 20, 18),
         [](float, float e) { return around(centre, radians(mix(110, 130, e)) + pi, 2, 1); }},
        {circling(42, 66, 17, 15, 11, 3.5f), overFountain(0.5f, 2.2f)},
        {circling(203, 198, 18, 16, 6, 4.5f), overFountain(2.5f, 2.5f)},
        // Held through the roar (drifting in a little), then the crane from 318 to the end.
        {[](float b, float) {
             const float e = smooth(318, lastBeat, b);
             return around(centre, radians(mix(25, 5, e)),
                           mix(20, 19.5f, e) - 0.4f * smooth(316, 318, b), mix(4.5f, 9.5f, e));
         },
         [](float b, float) {
             return centre + Vec3{0, mix(2.2f, 2.5f, smooth(318, lastBeat, b)), 0};
         }},
    };
    return list;
}

// Cameras first..last-1: keys every beat over each shot's span.
void addCameras(Choreography& scene, int first, int last)
{
    const int count = int(std::size(techpart::cuts));
    for (int k = first; k < last; ++k) {
        const float from = k == 0 ? firstBeat : techpart::cuts[k - 1];
        const float to = k == count ? lastBeat : techpart::cuts[k];
        Move c = shot(scene);
        for (float beat = from; beat <= to + 1e-3f; beat += 1) {
            const float e = smooth(from, to, beat);
            c.look(beat, shots()[size_t(k)].eye(beat, e), shots()[size_t(k)].target(beat, e));
        }
    }
}

// When robot r (or every robot, -1) flares: its solo roar, the roars together, the crash.
struct Flare {
    float beat;
    int robot;
};
const Flare flares[] = {{256, -1}, {272, -1}, {288.5f, 0}, {292.5f, 1}, {296.5f, 2},
                        {300.5f, -1}, {304, -1}, {312, -1}, {320, -1}};

// Keys a light's intensity: `rest` between flares, up to `peak` on each of its flares, gone
// again within a beat and a half; settling to a little over half of rest under the end text, so
// no highlight outshines the letters.
void flareOn(Choreography::Item& light, int robot, float rest, float peak)
{
    light.ease(Ease::Linear).at(firstBeat).intensity(rest);
    for (const Flare& f : flares)
        if (f.robot < 0 || f.robot == robot) {
            light.at(f.beat - 0.05f).intensity(rest);
            light.at(f.beat).intensity(peak);
            light.at(f.beat + 1.5f).intensity(rest);
        }
    light.at(techpart::textBeat + 4).intensity(rest);
    light.at(lastBeat).intensity(rest * 0.6f);
}

// A light for each robot ("<name>1".."<name>3") riding with it at a point of its frame over the
// ground under its body (x its left, y up, z its front), flaring on its flares when peak is
// above the setup's intensity.
void addRidingLights(Choreography& scene, const std::string& name, const LightSetup& setup,
                     Vec3 offset, float peak)
{
    for (int r = 0; r < techpart::robotCount; ++r) {
        Choreography::Item light = scene.light(name + std::to_string(r + 1), setup);
        for (float beat = firstBeat; beat <= lastBeat + 1e-3f; beat += 0.5f) {
            const Footing f = footing(r, beat);
            const Vec3 p = f.at + leftOf(f.heading) * offset.x + Vec3{0, offset.y, 0}
                + forwardOf(f.heading) * offset.z;
            light.ease(Ease::Smooth).at(beat).position(p.x, p.y, p.z);
        }
        if (peak > setup.intensity)
            flareOn(light, r, setup.intensity, peak);
    }
}

// Magenta-white over each robot's head.
void addGlows(Choreography& scene)
{
    const float spark[3] = {1.0f, 0.55f, 0.92f};
    addRidingLights(scene, "TechGlow", pointLight(spark, 5, 12), {0, 4.5f, 2.5f}, 11);
}

// Warm light high over the square, east and west of the fountain, flaring on the accents.
void addFlares(Choreography& scene)
{
    for (int k = 0; k < 2; ++k) {
        Choreography::Item flare = scene.light("TechFlare" + std::to_string(k + 1),
                                               pointLight(warmLight, 3, 24));
        flare.at(firstBeat).position(centre.x + (k == 0 ? 7.0f : -7.0f), 10, centre.z - 2);
        flareOn(flare, -1, 3, 9);
    }
}

// Warm and low behind each robot, rimming its back.
void addRims(Choreography& scene)
{
    addRidingLights(scene, "TechRim", pointLight(warmLight, 4, 11), {2, 2.5f, -4}, 0);
}

Choreography techScene(const TownHeights& town)
{
    using techpart::rootItems;
    Choreography scene(firstBeat, lastBeat);
    // The part walks the robots from items 4, 43 and 81; the camera-select envelope counts the
    // cameras in file order, so they go in shot order round the robots, with the other items
    // filling the rest of each gap: 4 + 25 + (8 + 1 + 3 + 2) = 43, 43 + 25 + (1 + 3 + 1 + 8) = 81.
    addCameras(scene, 0, rootItems[0]);
    addZidova(scene, town, performance(0));
    addCameras(scene, rootItems[0], 12);
    addDistort(scene);
    addGlows(scene);
    addFlares(scene);
    addZidova(scene, town, performance(1));
    addCameras(scene, 12, int(std::size(techpart::cuts)) + 1);
    addRims(scene);
    addMoonlight(scene);
    placeLandmarks(scene, town);
    addZidova(scene, town, performance(2));
    addStreetLights(scene);
    return scene;
}

CacheWriter techCache()
{
    using namespace techpart;
    // The robots stand 6 to 20 m from the cameras, the square reaching 40 m: sharp from 4 to 26 m,
    // fully blurred 80 m beyond. Glow above 0.65 as in the robot part. The screen distortion's
    // field tiles twice (its strength is the last envelope). A flash on each crash and on the
    // phrases and the roars together, sinking a little under the end text.
    CacheWriter cache = partCache(
        {15, 11, 80, 2, 3, 0.65f, 1.2f, 0.035f, 2.0f}, {std::begin(cuts), std::end(cuts)},
        tuningEnvelope({{256, 1.4f}, {257.5f, 1.0f}, {271.95f, 1.0f}, {272, 1.15f}, {273, 1.0f},
                        {287.95f, 1.0f}, {288, 1.15f}, {289, 1.0f}, {300.45f, 1.0f},
                        {300.5f, 1.2f}, {301.5f, 1.0f}, {319.95f, 1.0f}, {320, 1.45f},
                        {322, 1.0f}, {328, 1.0f}, {336, 0.78f}}));
    cache.floats({1.0f, 1.0f, 1.0f});
    // Cells per metre: coarse as the cubes come together on 256 and burst on 320, finer through
    // the climb and the build.
    cache.envelope(*tuningEnvelope({{256, 2.5f, 4}, {258, 3, 4}, {288, 3.5f, 4}, {312, 4, 4},
                                    {316, 4.5f, 4}, {320, 2.5f, 4}, {322, 3}, {336, 3}}));
    // Which robots are cubes (bit r for robot r + 1), switched on the accents: all three coming
    // together on the crash; one at a time on the half-phrases of the call and the answer; the
    // two that are not roaring through each roar of the climb; a flicker as they turn; robot by
    // robot through the build, all on the last beats and the crash; bodies from 323 on.
    cache.envelope(*tuningEnvelope({{256, 7, 4},    {257, 0, 4},    {264, 1, 4},   {266, 0, 4},
                                    {268, 2, 4},    {270, 0, 4},    {276, 4, 4},   {278, 0, 4},
                                    {280, 3, 4},    {282, 0, 4},    {284, 6, 4},   {286, 0, 4},
                                    {288, 6, 4},    {291, 0, 4},    {292, 5, 4},   {295, 0, 4},
                                    {296, 3, 4},    {299, 0, 4},    {304, 7, 4},   {304.5f, 0, 4},
                                    {308, 1, 4},    {308.5f, 2, 4}, {309, 4, 4},   {309.5f, 0, 4},
                                    {312, 1, 4},    {313, 2, 4},    {314, 4, 4},   {315, 0, 4},
                                    {316, 5, 4},    {316.5f, 2, 4}, {317, 5, 4},   {317.5f, 2, 4},
                                    {318, 7, 4},    {318.5f, 0, 4}, {320, 7, 4},   {323, 0, 4},
                                    {336, 0, 4}}));
    // How far the cubes are blown from "Distort" (a cube d metres from it moves this over
    // 1 + d): a push that swells while they show and bursts on the crashes, the cubes coming
    // back together after each. On 320 the point is at the fountain, 7 to 10 m from the cubes.
    cache.envelope(*tuningEnvelope({{256, 12}, {257, 0.5f}, {263.9f, 0.8f}, {265, 3},
                                    {270, 0.8f}, {284, 0.8f}, {286, 4}, {288, 1}, {299, 3},
                                    {304, 6}, {304.5f, 1}, {312, 1}, {318.5f, 6}, {320, 3},
                                    {320.6f, 25}, {322.5f, 4}, {323, 0}, {336, 0}}));
    // The post chain's screen distortion: a jolt on the crashes and the big phrase changes.
    std::vector<TuningKey> jolts;
    for (const auto& j : {std::pair{256.0f, 0.014f}, {272.0f, 0.008f}, {288.0f, 0.01f},
                          {300.5f, 0.008f}, {320.0f, 0.016f}}) {
        jolts.push_back({j.first - 0.05f, 0});
        jolts.push_back({j.first, j.second});
        jolts.push_back({j.first + 1.5f, 0});
    }
    jolts.push_back({lastBeat, 0});
    cache.envelope(*tuningEnvelope(jolts));
    return cache;
}

} // namespace

std::vector<techpart::Window> techpart::plantedWindows(int robot, int foot)
{
    return zidovamotion::plantedWindows(stands(robot, foot), firstBeat, lastBeat);
}

SceneContent techContent(const TownHeights& town) { return {techScene(town), techCache()}; }

} // namespace tools
