// The intro (beats 0 to 100): its row of the scene table, writing "scenes/intro.lwz" and
// "intro.dat". The camera discovers the town at dusk, reads the credits off the screens in the
// square, rides with the worms over the roofs and up the needles, and at the crash on beat 64
// cuts into the rain. Its own scene-file items, besides the town's (TownScene.h): the cameras;
// "screens.lwo" and "pinne.lwo" (layer 1) stand for the two props, whose meshes are built in
// place: their transform is the identity, so a part may apply it or not; the nulls
// "Worm1".."Worm6" are the worms' paths; lightning, floodlights on the screens, a light at the
// needles and the worms' glows.
#pragma once

#include "SceneAuthoring.h"

namespace tools {

class TownHeights;

namespace intro {
// Where the props' meshes stand in the square (world metres, ground level, not turned): the
// screens on the west street's axis so each of their four faces has open ground in front of it,
// the needles in the south-east quarter.
constexpr float screensX = 16, screensZ = 141;
constexpr float pinneX = 40, pinneZ = 133;
// The cuts: camera k is active from cuts[k - 1] (0 for the first) to cuts[k].
constexpr float cuts[] = {16, 32, 48, 64, 80};
constexpr float lastBeat = 100;
} // namespace intro

SceneContent introContent(const TownHeights& town);

} // namespace tools
