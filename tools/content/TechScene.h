// The tech part (beats 256 to 335.9, the climax and the outro under the end text): its row of
// the scene table, writing "scenes/techscene.lwz" and "techscene.dat". Three of the robot part's
// creatures ("zidova") stand round the fountain in the square: they stamp, march a third of the
// way round it, roar in turn, turn to face each other and roar together on the crash at 320,
// then stand still for the end text, each turning to cubes when the cache's voxel mode says so.
// Its own scene-file items, besides the town's (TownScene.h), in file order:
//   cameras 0 to 3; robot 1, a tree rooted at item 4 as the robot part's (ZidovaMotion.h);
//   cameras 4 to 11, the null "Distort" (the point the cubes are blown from, sweeping between
//   the robots), lights "TechGlow1".."TechGlow3" (magenta-white, over each robot's head) and
//   "TechFlare1", "TechFlare2" (warm, high over the square, flaring on the accents);
//   robot 2 rooted at item 43; camera 12, lights "TechRim1".."TechRim3" (warm, behind each
//   robot), the moonlight and the landmarks; robot 3 rooted at item 81; the town's lamps.
#pragma once

#include "SceneAuthoring.h"
#include "ZidovaMotion.h"

#include <vector>

namespace tools {

class TownHeights;

namespace techpart {
constexpr float firstBeat = 256, lastBeat = 336; // the demo ends on 335.9
// The end text fades in from here; the last camera is calm from 318.
constexpr float textBeat = 320;
// The cuts: camera k is active from cuts[k - 1] (firstBeat for the first) to cuts[k].
constexpr float cuts[] = {260, 264, 268, 272, 280, 288, 292, 296, 300, 304, 312, 316};
constexpr int robotCount = 3;
// Each robot's root, its body: what the part walks from (the loader's item list, file order).
constexpr int rootItems[robotCount] = {4, 43, 81};
// The robots each shot keeps in the picture, a bit a robot (bit r for robot r + 1).
constexpr int shotRobots[] = {7, 1, 2, 7, 7, 2, 1, 2, 4, 7, 3, 5, 7};
using zidovamotion::emitterCount;
using zidovamotion::feet;
using zidovamotion::Window;
// When robot r's foot (0 left, 1 right) stands planted within the part, in order.
std::vector<Window> plantedWindows(int robot, int foot);
} // namespace techpart

SceneContent techContent(const TownHeights& town);

} // namespace tools
