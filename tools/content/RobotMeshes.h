// The robot part's creature ("zidova"): a two-legged walker with a tail, one draw range per rigid
// part. Every part is modelled in its own frame round its pivot (the joint it turns about), +z
// its front, +y up, +x the robot's left; the scene file hangs the parts on each other at the
// offsets below, so keying a joint's rotation turns the part and everything hung below it.
#pragma once

#include "MeshWriter.h"
#include "core/Vec3.h"

namespace tools {

namespace zidovarig {

// The draw ranges, numbered as the scene file's layers of "zidova.lwo" (range = layer - 1).
enum Layer : int {
    Body = 1, // the torso; its pivot is the middle of the creature, the voxel push's centre
    Head,
    Jaw,
    ThighL,
    ShinL,
    FootL,
    ThighR,
    ShinR,
    FootR,
    Tail1,
    Tail2,
    Tail3,
    UpperArmL,
    ForearmL,
    UpperArmR,
    ForearmR,
    LayerCount = ForearmR
};

// Where each joint sits in its parent's frame, in metres. Left parts at +x, right ones mirrored.
inline const Vec3 hip{0.86f, -0.35f, -0.05f};        // body -> thigh
constexpr float thighLength = 1.15f;                 // thigh -> shin at (0, -thighLength, 0)
constexpr float shinLength = 1.25f;                  // shin -> foot at (0, -shinLength, 0)
inline const Vec3 sole{0, -0.28f, 0.12f};            // the sole's middle in the foot's frame
inline const Vec3 neck{0, 0.62f, 1.04f};             // body -> head, atop the neck
inline const Vec3 jawHinge{0, -0.12f, 0.0f};         // head -> jaw
inline const Vec3 tailRoot{0, -0.02f, -0.84f};       // body -> first tail segment
constexpr float tailLengths[3] = {0.8f, 0.75f, 0.8f}; // each segment's next joint at -z
inline const Vec3 shoulder{0.9f, 0.2f, 0.58f};       // body -> upper arm
constexpr float upperArmLength = 0.62f;              // upper arm -> forearm at -y
constexpr float clawReach = 0.86f;                   // the claws' tips below the elbow
// Trail emitters on the body: the shoulder plates' tops and the back vents' mouths (left side).
inline const Vec3 shoulderTop{0.8f, 0.6f, 0.5f};
inline const Vec3 ventMouth{0.3f, 0.86f, -0.8f};

// Voxel capture: the finest grid the part captures the creature at, cells per metre.
constexpr float voxelCells = 5;

} // namespace zidovarig

// Sixteen ranges in zidovarig::Layer order: body, head, jaw, then each leg's thigh, shin and foot
// (left, right), the three tail segments, each arm's upper arm and forearm (left, right).
MeshWriter zidova();

} // namespace tools
