// The creature "zidova" (RobotMeshes.h) performed in a scene file, for every part that shows it.
// A part states a performance -- where the body is, how each joint turns and where each foot
// stands, as functions of the beat -- and addZidova keys the creature's item tree from it every
// eighth of a beat, straight between: the body (layer 1 of "zidova.lwo") as the root, each part
// an object layer hung on its joint, the nulls "Emitter1".."Emitter7" (shoulders, back vents,
// tail tip, claws) and the soles' "FootL", "FootR". The legs are solved as two bones hip-knee-
// ankle at every key, the knee bending back, so a planted foot stays within millimetres of its
// spot however the body moves over it.
#pragma once

#include "Choreography.h"
#include "core/Vec3.h"

#include <functional>
#include <vector>

namespace tools {

class TownHeights;

namespace zidovamotion {

constexpr float pi = 3.14159265f;
// The rig's keys: every eighth of a beat, straight between.
constexpr float keyStep = 0.125f;
constexpr float bodyHeight = 2.5f; // the body's pivot over the ground while it walks
constexpr int emitterCount = 7;
// The soles' nulls, left foot then right.
constexpr const char* feet[2] = {"FootL", "FootR"};

// 0 up to from, 1 from to on, eased between.
float smooth(float from, float to, float x);

// Rotations: LightWave's heading about y (+z towards +x), pitch about x (+z down), bank about z
// (+x up), applied as R = Ry(heading)·Rx(pitch)·Rz(bank) -- the engine's order for the keys.
struct Mat3 {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}; // columns: where the local axes go
    Vec3 operator()(Vec3 p) const { return x * p.x + y * p.y + z * p.z; }
};
Mat3 operator*(const Mat3& a, const Mat3& b);
Mat3 transposed(const Mat3& a);
Mat3 rotation(float heading, float pitch, float bank);

Vec3 forwardOf(float heading);
// The creature's left (+x of its frame) for a heading.
Vec3 leftOf(float heading);

// The body's pivot (over flat ground: the town's height under it is added) and its turn.
struct BodyPose {
    Vec3 at;
    float heading, pitch, bank;
    Mat3 turn() const { return rotation(heading, pitch, bank); }
};

// A foot standing from the beat it lands on to the beat it lifts, its ankle over flat ground
// (the town's height under it is added), turned to heading. The swing that lands it rises with
// the stride, and at least `rise` metres: higher for a stamp.
struct Stand {
    float land, lift;
    Vec3 ankle;
    float heading;
    float rise = 0.12f;
};
// Where foot 0 (left) or 1 (right) stands under its hip for a body over `at` turned to heading.
Vec3 ankleUnder(Vec3 at, float heading, int foot);

// A stretch of beats, from its first to its last.
struct Window {
    float from, to;
};
// The stretches within [from, to] in which a foot with these stands stands planted, in order.
std::vector<Window> plantedWindows(const std::vector<Stand>& stands, float from, float to);

// Everything the creature does over [firstBeat, lastBeat]. Joint turns are in the parent's frame;
// `side` is 1 for the left arm, -1 for the right; tail segments count from the body. Each foot's
// stands are in order and cover the whole span (the last holds to the end).
struct Performance {
    float firstBeat, lastBeat;
    std::function<BodyPose(float)> body;
    std::function<Mat3(float)> head, jaw;
    std::function<Mat3(float, int)> tail;
    std::function<Mat3(float, float)> upperArm, forearm;
    std::vector<Stand> stands[2];
};

// The creature's items, made in the order the parts walk them (depth first, so that the
// emitters are numbered in that order); answers the body, the tree's root.
Choreography::Item addZidova(Choreography& scene, const TownHeights& town, const Performance& act);

} // namespace zidovamotion

} // namespace tools
