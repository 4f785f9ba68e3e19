// The clock part's tower ("clock"): a stone shaft, a clock stage with a face on each side and a
// stone spire, built in place (axis on x = z = 0, standing on y = 0). The shapes the scene file
// works round -- where the faces are, how far the stone reaches at each height -- are public so
// the tubes can weave round the tower without touching it.
#pragma once

#include "MeshWriter.h"

namespace tools {

namespace clocktower {
// The faces' centres: 13.4 m up and 4.2 m out from the axis along +x, -x, +z and -z; each dial
// reaches dialRadius from its centre, the hands lie a little in front of it.
constexpr float faceY = 13.4f, faceOut = 4.2f, dialRadius = 1.75f;
constexpr float faces[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}; // (x, z) outward
// The stone's reach from the axis at a height: every part of the tower at height y lies within
// |x| ≤ reach(y) and |z| ≤ reach(y) (the square it stands on); 0 above the finial.
float reach(float y);
constexpr float tipY = 27.2f; // the finial's top
} // namespace clocktower

// Eight draw ranges, one a layer: shaft, pilasters and plinth, corbels and cornices (stone and
// timber), then the dials' rims, the numerals, the hands and the ornaments (riveted metal), and
// last the clock stage and spire that the part dissolves into cubes.
MeshWriter clock();

} // namespace tools
