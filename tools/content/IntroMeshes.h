// The intro's two props: "screens", a concrete kiosk carrying four screens that show the
// credits, and "pinne", a cluster of concrete-and-steel needles. The intro adds both meshes
// untransformed, so they are built where they stand in the town (IntroScene.h); the shapes
// below are given round that spot (base on y = 0) and are public so the scene file can aim
// cameras at the screens and send worms up the needles.
#pragma once

#include "MeshBuilder.h"

#include <vector>

namespace tools {

namespace kiosk {
// The kiosk's head: a 5 m square box from y = 4.4 to 7.2 on a column; one screen on each side,
// 4.4 × 2.2 m (the 2:1 panels of the credits texture), centred at y = 5.8.
constexpr float headHalf = 2.5f;
constexpr float screenHalfWidth = 2.2f, screenHalfHeight = 1.1f, screenCentreY = 5.8f;
// Panel k of the credits texture faces the direction faces[k] (an outward normal in the mesh's
// frame): the title south (-z), code east (+x), music north (+z), graphics west (-x).
constexpr float faces[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // (x, z)
} // namespace kiosk

// One needle of "pinne": a four-sided shaft tapering from the base to a pointed tip, leaning
// along axis.
struct Needle {
    Vec3 base;       // centre of its foot, on the plinth's top
    Vec3 axis;       // unit, up and a little outwards
    float length;    // from the foot to the tip
    float radius;    // half-width at the foot
};
std::vector<Needle> pinneNeedles();
constexpr float pinnePlinthRadius = 2.3f, pinnePlinthHeight = 0.45f;

MeshWriter screens(); // frame and stand, lit edges, screen faces: three draw ranges
MeshWriter pinne();   // plinth and needles: one draw range

} // namespace tools
