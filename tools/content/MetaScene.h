// The metaballs (beats 100 to 148): their row of the scene table, writing "scenes/metascene.lwz"
// and "metascene.dat". A blob of liquid copper wells up out of the paving in the square's
// south-east quarter and flows round the fountain, swelling on the kicks, stretching out in the
// calm bars, splitting in three and merging again on the downbeats, and rising into a column on
// the fill into the clock. Its own scene-file items, besides the town's (TownScene.h): the
// cameras; the null "CubeGrid", the centre of the part's field grid (position keys only); the
// nulls "MetaBall1".."MetaBall24", the balls' centres in world space with their size factor in
// the x scale (0: off); two warm lights riding with the blob, "CopperKey" and "CopperRim".
#pragma once

#include "SceneAuthoring.h"

namespace tools {

class TownHeights;

namespace meta {
constexpr float firstBeat = 100, lastBeat = 148;
// The cuts: camera k is active from cuts[k - 1] (firstBeat for the first) to cuts[k].
constexpr float cuts[] = {108, 116, 124, 132, 140, 144};
// The part's field grid spans its centre ± gridHalf on every axis; a ball whose field reaches
// past a face leaves the surface cut open there.
constexpr float gridHalf = 8;
constexpr int ballCount = 24;
// A ball's field at size factor v has strength ballStrength·v and radius ballRadius·v; the part
// swings v by up to sizeSwing round the ball's x scale, which stays at or below maxScale.
constexpr float ballStrength = 1.5f, ballRadius = 2.5f;
constexpr float sizeSwing = 0.2f, maxScale = 1.2f;
} // namespace meta

SceneContent metaContent(const TownHeights& town);

} // namespace tools
