// The robot (beats 216 to 256): its row of the scene table, writing "scenes/roboylscene.lwz" and
// "roboylscene.dat". The creature "zidova" stomps up the south street into the square, a step
// on every beat, rears up and roars by the fountain, walks on round it and braces for the end,
// turning to cubes when the cache's voxel switch says so. Its own scene-file items, besides the
// town's (TownScene.h), in file order: cameras 0 to 3; then the creature, a tree rooted at item
// 4 (the body, layer 1 of "zidova.lwo"), every part an object layer of it hung on its joint,
// with nulls "Emitter1".."Emitter7" where the tentacles and trails leave (shoulders, back vents,
// tail tip, claws) and "FootL", "FootR" at the soles' middles; then the other cameras; the
// lights following the creature, "RobotGlow" (magenta-white) and "RobotRim" (warm), unparented.
#pragma once

#include "SceneAuthoring.h"
#include "ZidovaMotion.h"

#include <vector>

namespace tools {

class TownHeights;

namespace robotpart {
constexpr float firstBeat = 216, lastBeat = 256;
// The cuts: camera k is active from cuts[k - 1] (firstBeat for the first) to cuts[k].
constexpr float cuts[] = {224, 228, 232, 240, 244, 248, 252};
// The creature's root: what the part walks from (the loader's item list, file order).
constexpr int rootItem = 4;
using zidovamotion::emitterCount;
// The soles' nulls, left foot then right; each sits on the ground while its foot is planted.
using zidovamotion::feet;

using zidovamotion::Window;
// When each foot (0 left, 1 right) stands planted within the part, in order: from the beat it
// lands on (the left foot on even beats, the right on odd ones) until it lifts again, the
// stands where the creature stops joined into one.
std::vector<Window> plantedWindows(int foot);
} // namespace robotpart

SceneContent robotContent(const TownHeights& town);

} // namespace tools
