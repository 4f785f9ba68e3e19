// The robot's scene file and cache. The music is a hard, mechanical section over A5 F5 G5 with
// a crash on 216, the A5 back on 232, Bb5 on 248 and the E5 and a snare roll from 252; the
// creature's walk follows it:
//   216-230  it stomps up the south street, one step on every beat (the kick), its head sweeping;
//   230-240  out into the square, bending east to pass the fountain;
//   240-244  it stops, rears up and roars on the snares, its arms spread;
//   244-252  on round the fountain, cubes for the first two bars of Bb5;
//   252-256  it stops and braces, bursting into cubes pushed ever further out, a last roar.
// Shots, in camera order (cuts on the chord changes, robotpart::cuts):
//   0 (216-224) low in the street's mouth, the creature coming up the street at it;
//   1 (224-228) at the paving, its feet stamping closer;
//   2 (228-232) from the square, high, as it steps out of the street;
//   3 (232-240) level with it across the square as it bends round;
//   4 (240-244) low in front, pushing in on the roar;
//   5 (244-248) a three-quarter front tracking it round the fountain;
//   6 (248-252) high and wide, turning round the cubes;
//   7 (252-256) low in front, pulling back and up from the burst for the hand-over.
// The walk: the path's point at the distance walked gives the body's place and heading; each
// foot lands on its beat where the body will be half-way through that foot's stand, under its
// hip, and stays there until it lifts; the legs reach their feet by solving the two-bone chain
// hip-knee-ankle every key, the knee bending back. Keys every eighth of a beat, linear between,
// keep a planted foot within millimetres of its spot.
#include "RobotScene.h"

#include "TownLayout.h"
#include "TownScene.h"
#include "ZidovaMotion.h"
#include "scene/Envelope.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace tools {

namespace {

using namespace zidovamotion;

// One step of 1.2 m on every beat; a foot stands for a beat and a quarter from landing, so both
// stand for the quarter beat after each landing, and swings for the remaining three quarters.
constexpr float walkSpeed = 1.2f, stance = 1.25f;
// A step that would move a foot less than this is not taken: the foot stays where it stands.
constexpr float shortestStep = 0.2f;

// ---------------------------------------------------------------------------------------------
// The way: up the middle of the south street, then an S-bend that takes it east of the fountain
// and heads it north again beside it.

// Its pace (a fraction of walkSpeed) at beats, straight between: walking when the part opens,
// slowing to a stop on 240, walking again from 244, stopping for good on 252.
const float pace[][2] = {{239, 1}, {240, 0}, {244, 0}, {245, 1}, {251, 1}, {252, 0}};

float paceAt(float beat)
{
    if (beat <= pace[0][0])
        return pace[0][1];
    for (size_t k = 0; k + 1 < std::size(pace); ++k)
        if (beat <= pace[k + 1][0])
            return pace[k][1] + (pace[k + 1][1] - pace[k][1]) * (beat - pace[k][0])
                / (pace[k + 1][0] - pace[k][0]);
    return pace[std::size(pace) - 1][1];
}

// The distance walked since firstBeat (negative before it): the pace integrated, exactly.
float travelled(float beat)
{
    float s = std::min(beat, pace[0][0]) - robotpart::firstBeat;
    for (size_t k = 0; k + 1 < std::size(pace) && beat > pace[k][0]; ++k) {
        const float b = std::min(beat, pace[k + 1][0]);
        s += (paceAt(pace[k][0]) + paceAt(b)) * 0.5f * (b - pace[k][0]);
    }
    return s * walkSpeed;
}

constexpr float turnRadius = 10.5f, turnAngle = 50 * pi / 180;
constexpr float bendStartZ = town::centreZ - town::squareHalf + 1.5f; // just inside the square
const float arc = turnRadius * turnAngle;
// The straight part: whatever the walk leaves the two arcs.
float straight() { return travelled(robotpart::lastBeat) - 2 * arc; }

struct WayPoint {
    Vec3 at;
    float heading;
};

WayPoint way(float s)
{
    const Vec3 start{town::centreX, 0, bendStartZ - straight()};
    if (s <= straight())
        return {start + Vec3{0, 0, s}, 0};
    float u = s - straight();
    const Vec3 bend = start + Vec3{0, 0, straight()};
    const Vec3 centre1 = bend + Vec3{turnRadius, 0, 0};
    if (u <= arc) {
        const float a = u / turnRadius;
        return {centre1 + Vec3{-std::cos(a), 0, std::sin(a)} * turnRadius, a};
    }
    const Vec3 q = centre1 + Vec3{-std::cos(turnAngle), 0, std::sin(turnAngle)} * turnRadius;
    const Vec3 centre2 = q + Vec3{-std::cos(turnAngle), 0, std::sin(turnAngle)} * turnRadius;
    u -= arc;
    const float c = std::min(u, arc) / turnRadius, h = turnAngle - c;
    const Vec3 p = centre2 + Vec3{std::cos(h), 0, -std::sin(h)} * turnRadius;
    return {p + Vec3{0, 0, std::max(0.0f, u - arc)}, h};
}

// ---------------------------------------------------------------------------------------------
// The feet: where each lands and how long it stands.

// Foot 0 (left) lands on even beats, foot 1 (right) on odd ones, from before the part to after
// it, under its hip at the middle of its stand; a step too short to take lengthens the stand.
std::vector<Stand> stands(int foot)
{
    std::vector<Stand> result;
    for (float b = robotpart::firstBeat - 4 + float(foot); b <= robotpart::lastBeat + 2; b += 2) {
        const WayPoint w = way(travelled(b + stance * 0.5f));
        const Vec3 ankle = ankleUnder(w.at, w.heading, foot);
        if (!result.empty() && length(ankle - result.back().ankle) < shortestStep) {
            result.back().lift = b + stance;
            continue;
        }
        result.push_back({b, b + stance, ankle, w.heading});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The body and the rest of its limbs, as functions of the beat.

// Rearing up to roar by the fountain, bracing at the end, and the last roar into the next part.
float roar(float beat) { return smooth(240.3f, 241, beat) * (1 - smooth(243.3f, 244.2f, beat)); }
float brace(float beat) { return smooth(252, 253, beat); }
float lastRoar(float beat) { return smooth(254.6f, 255.4f, beat); }
// 1 on a hit, falling away within a quarter beat.
float hits(float beat, std::initializer_list<float> at)
{
    float sum = 0;
    for (float h : at)
        sum += beat >= h ? std::exp(-(beat - h) / 0.18f) : 0.0f;
    return std::min(sum, 1.0f);
}
// The walk's phase: the left foot lands at 0 (mod 2π), the right at π.
float stridePhase(float beat) { return pi * (beat - robotpart::firstBeat); }

BodyPose bodyAt(float beat)
{
    const float w = paceAt(beat), phase = stridePhase(beat);
    const WayPoint p = way(travelled(beat));
    const float r = roar(beat), b = brace(beat);
    // Lowest just after each foot lands, highest over the standing foot; swaying over it.
    const float beatPart = beat - std::floor(beat);
    const float bob = -0.08f * w * (0.5f + 0.5f * std::cos(2 * pi * (beatPart - 0.12f)));
    const float sway = std::cos(phase - 0.6f * pi);
    const float idle = 0.015f * (1 - w) * std::sin(2 * pi * beat / 2);
    const Vec3 at = p.at + leftOf(p.heading) * (0.07f * w * sway)
        + Vec3{0, bodyHeight + bob + idle + 0.1f * r - 0.22f * b, 0};
    return {at, p.heading + 0.05f * w * std::sin(phase),
            0.06f * w + 0.3f * bob - 0.26f * r + 0.1f * b - 0.06f * lastRoar(beat),
            -0.035f * w * sway};
}

// The rotations of the parts that are not legs, each in its parent's frame.
Mat3 headTurn(float beat)
{
    const float r = roar(beat), b = brace(beat), l = lastRoar(beat);
    const float sweep = 0.24f * std::sin(2 * pi * (beat - robotpart::firstBeat) / 8);
    const float shake = 0.12f * std::sin(2 * pi * (beat - 240) * 1.5f);
    const float bob = 0.04f * std::cos(2 * pi * (beat - std::floor(beat) - 0.12f));
    return rotation(sweep * (1 - r) * (1 - b) + shake * (r + l),
                    -0.05f + bob * paceAt(beat) - 0.32f * r + 0.3f * b * (1 - l) - 0.42f * l, 0);
}

Mat3 jawTurn(float beat)
{
    const float snare = hits(beat, {241, 243, 243.75f});
    return rotation(0, 0.05f + roar(beat) * (0.35f + 0.3f * snare) + 0.6f * lastRoar(beat), 0);
}

Mat3 tailTurn(float beat, int segment)
{
    const float w = paceAt(beat), k = float(segment + 1);
    const float lash = 0.3f * (roar(beat) + brace(beat)) * std::sin(2 * pi * (beat - 240) - k);
    const float rest[3] = {-0.06f, 0.05f, 0.08f};
    return rotation(0.15f * w * std::sin(stridePhase(beat) - 0.8f * k) + lash,
                    rest[segment] + 0.2f * roar(beat) - 0.04f * w * std::sin(2 * pi * beat), 0);
}

// side: 1 left, -1 right. The arms pump against the legs and spread to roar.
Mat3 upperArmTurn(float beat, float side)
{
    const float w = paceAt(beat), spread = std::max(roar(beat), 0.7f * brace(beat));
    const float swing = 0.3f * w * std::cos(stridePhase(beat)) * side;
    return rotation(0, -0.55f + swing - 0.6f * spread, side * (0.12f + 0.6f * spread));
}

Mat3 forearmTurn(float beat, float side)
{
    const float w = paceAt(beat), spread = std::max(roar(beat), 0.7f * brace(beat));
    return rotation(0, -0.95f + 0.15f * w * std::sin(stridePhase(beat)) * side + 0.5f * spread,
                    0);
}

// ---------------------------------------------------------------------------------------------
// The scene file's items.

// Where the creature's chest is at a beat, for the cameras and lights.
Vec3 chest(float beat)
{
    const BodyPose p = bodyAt(beat);
    return p.at + Vec3{0, 0.1f, 0};
}

// One shot: keys every beat from `from` to `to`, the eye and the target given by the beat.
template <typename Eye, typename Target>
void track(Choreography& scene, float from, float to, Eye eye, Target target)
{
    Move c = shot(scene);
    for (float beat = from; beat <= to + 1e-3f; beat += 1)
        c.look(beat, eye(beat), target(beat));
}

// Cameras first..last-1 of the shots listed at the top of this file.
void addCameras(Choreography& scene, int first, int last)
{
    auto mix = [](float a, float b, float u) { return a + (b - a) * u; };
    for (int k = first; k < last; ++k) {
        const float from = k == 0 ? robotpart::firstBeat : robotpart::cuts[k - 1];
        const float to = k == int(std::size(robotpart::cuts)) ? robotpart::lastBeat
                                                               : robotpart::cuts[k];
        auto u = [from, to](float beat) { return (beat - from) / (to - from); };
        switch (k) {
        case 0: // low in the street's mouth, backing into the square as it comes
            track(scene, from, to,
                  [&](float b) { return Vec3{town::centreX + 0.6f, mix(1.0f, 1.5f, u(b)), mix(119.5f, 123.0f, u(b))}; },
                  [](float b) { return chest(b) + Vec3{0, -0.3f, 0}; });
            break;
        case 1: // at the paving, the feet stamping closer
            track(scene, from, to,
                  [&](float b) { return Vec3{town::centreX + 1.5f, 0.35f, mix(122.4f, 123.2f, u(b))}; },
                  [](float b) { return chest(b) + Vec3{0, -1.5f, -0.5f}; });
            break;
        case 2: // from the square, high, as it steps out of the street
            track(scene, from, to,
                  [&](float b) { return Vec3{town::centreX - 2.5f, mix(6.5f, 5.0f, u(b)), mix(130.0f, 131.5f, u(b))}; },
                  [](float b) { return chest(b) + Vec3{0, -0.5f, 0}; });
            break;
        case 3: // level with it across the square as it bends round
            track(scene, from, to,
                  [&](float b) {
                      const Vec3 c = chest(b);
                      return Vec3{c.x - 11.0f, 2.2f, c.z + mix(0.0f, 3.0f, u(b))};
                  },
                  [](float b) { return chest(b); });
            break;
        case 4: // low in front, pushing in on the roar
            track(scene, from, to,
                  [&](float b) {
                      const BodyPose p = bodyAt(from);
                      return p.at + forwardOf(p.heading) * mix(10.0f, 7.5f, u(b))
                          + leftOf(p.heading) * 1.5f + Vec3{0, mix(-1.4f, -1.6f, u(b)), 0};
                  },
                  [](float b) { return chest(b) + Vec3{0, 0.2f, 0}; });
            break;
        case 5: // a three-quarter front, tracking it round the fountain
            track(scene, from, to,
                  [&](float b) {
                      const BodyPose p = bodyAt(b);
                      return p.at + forwardOf(p.heading + 0.9f) * 8.5f + Vec3{0, -0.2f, 0};
                  },
                  [](float b) { return chest(b); });
            break;
        case 6: // high and wide, turning round the cubes
            track(scene, from, to,
                  [&](float b) {
                      const float a = mix(2.4f, 1.3f, u(b));
                      return chest(b) + Vec3{std::sin(a), 0, std::cos(a)} * 10.5f + Vec3{0, 5.0f, 0};
                  },
                  [](float b) { return chest(b) + Vec3{0, -0.6f, 0}; });
            break;
        default: // low in front, pulling back and up for the hand-over
            track(scene, from, to,
                  [&](float b) {
                      const BodyPose p = bodyAt(from);
                      return p.at + forwardOf(p.heading - 0.5f) * mix(7.5f, 13.0f, u(b))
                          + Vec3{0, mix(-1.2f, 2.5f, u(b)), 0};
                  },
                  [&](float b) { return chest(b) + Vec3{0, mix(-0.2f, -0.4f, u(b)), 0}; });
            break;
        }
    }
}

// A magenta-white light riding high over the creature's head, flaring on the section's hits and
// a little on each stamp, and a warm one behind it, low, rimming its back. Both keep a few
// metres off: close, they would wash the grey plates out.
void addRobotLights(Choreography& scene)
{
    const float spark[3] = {1.0f, 0.55f, 0.92f};
    Choreography::Item glow = scene.light("RobotGlow", pointLight(spark, 5, 13));
    Choreography::Item rim = scene.light("RobotRim", pointLight(warmLight, 4, 11));
    for (float beat = robotpart::firstBeat; beat <= robotpart::lastBeat + 1e-3f; beat += 0.5f) {
        const BodyPose p = bodyAt(beat);
        const Vec3 over = p.at + forwardOf(p.heading) * 2.0f + Vec3{0, 3.6f, 0};
        const Vec3 behind = p.at - forwardOf(p.heading) * 4.0f + leftOf(p.heading) * 2.0f;
        glow.ease(Ease::Smooth).at(beat).position(over.x, over.y, over.z);
        rim.ease(Ease::Smooth).at(beat).position(behind.x, behind.y, behind.z);
    }
    glow.ease(Ease::Linear);
    for (float beat = robotpart::firstBeat; beat < robotpart::lastBeat; beat += 1) {
        const bool hit = beat == 216 || beat == 232 || beat == 248 || beat == 252;
        glow.at(beat).intensity(hit ? 10.0f : 5.0f + 1.5f * paceAt(beat));
        glow.at(beat + 0.45f).intensity(4.5f);
    }
    glow.at(robotpart::lastBeat).intensity(8);
}

Choreography robotScene(const TownHeights& town)
{
    Choreography scene(robotpart::firstBeat, robotpart::lastBeat);
    // Four cameras, then the creature's root as item 4 (the part walks it from there); the
    // camera-select envelope counts the cameras in file order, so the rest follow in shot order.
    addCameras(scene, 0, robotpart::rootItem);
    addZidova(scene, town,
              {robotpart::firstBeat, robotpart::lastBeat, bodyAt, headTurn, jawTurn, tailTurn,
               upperArmTurn, forearmTurn, {stands(0), stands(1)}});
    addCameras(scene, robotpart::rootItem, int(std::size(robotpart::cuts)) + 1);
    addMoonlight(scene);
    addStreetLights(scene);
    addRobotLights(scene);
    placeLandmarks(scene, town);
    return scene;
}

CacheWriter robotCache()
{
    using namespace robotpart;
    // The creature stands 6 to 14 m from the cameras: sharp from 3 to 17 m, fully blurred 70 m
    // beyond. Glow above 0.65 in three passes: the magenta sparks bloom, the grey plates keep
    // their edges. A flash on the crash at 216 and on the hits at 232, 248 and 252, rising into
    // the next part's crash.
    CacheWriter cache = partCache(
        {10, 7, 70, 2, 3, 0.65f, 1.2f, 0.035f}, {std::begin(cuts), std::end(cuts)},
        tuningEnvelope({{216, 1.35f}, {217.5f, 1.0f}, {231.95f, 1.0f}, {232, 1.15f},
                        {233, 1.0f}, {247.95f, 1.0f}, {248, 1.25f}, {249.5f, 1.0f},
                        {251.95f, 1.0f}, {252, 1.2f}, {253.5f, 1.0f}, {254, 1.0f},
                        {256, 1.25f}}));
    cache.floats({1.0f, 1.0f, 1.0f});
    // Cells per metre: coarse for the flicker on 232, finer as the cubes fly apart at the end.
    cache.envelope(*tuningEnvelope({{216, 3, 4}, {232, 2, 4}, {232.5f, 3}, {248, 2.5f},
                                    {250, 3.5f}, {252, 4}, {256, 2.5f}}));
    // Cubes for half a beat on the A5's return, the first two bars of Bb5 ... and the last bar.
    cache.envelope(*tuningEnvelope({{216, 0, 4}, {232, 1, 4}, {232.5f, 0, 4}, {248, 1, 4},
                                    {250, 0, 4}, {252, 1, 4}, {256, 1, 4}}));
    // Trails while it walks; a breath when it stops to roar, and before the last bar.
    cache.envelope(*tuningEnvelope({{216, 1, 4}, {240, 0, 4}, {242, 1, 4}, {250, 0, 4},
                                    {252, 1, 4}, {256, 1, 4}}));
    // The push on the cubes, rising while they show, blowing them apart at the end.
    cache.envelope(*tuningEnvelope({{216, 0.25f, 4}, {248, 0.3f}, {250, 1.5f, 4},
                                    {252, 0.3f}, {256, 4.5f}}));
    return cache;
}

} // namespace

std::vector<robotpart::Window> robotpart::plantedWindows(int foot)
{
    return zidovamotion::plantedWindows(stands(foot), firstBeat, lastBeat);
}

SceneContent robotContent(const TownHeights& town) { return {robotScene(town), robotCache()}; }

} // namespace tools
