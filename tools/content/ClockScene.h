// The clock (beats 148 to 216): its row of the scene table, writing "scenes/clockscene.lwz" and
// "clockscene.dat". Cyan tubes grow round the clock tower outside the south-west wall in three
// waves, each closing on the dials in a burst; the stage and spire turn to cubes when the
// cache's voxel switch says so. Its own scene-file items, besides the town's (TownScene.h): the
// cameras; the null "ClockParent" and the tower's eight layers "clock.lwo" under it; the tubes'
// paths, nulls "Extrude1".. (wave 1), "Fxtrude1".. (wave 2), "Gxtrude1".. (wave 3, in
// ClockParent's space), keyed on position, heading, pitch, bank and x scale (the tube's size);
// cyan light riding the tubes ("TubeGlow1", "TubeGlow2") and warm lamps on the dials
// ("DialLamp1".."DialLamp4").
#pragma once

#include "SceneAuthoring.h"

#include <string>

namespace tools {

class TownHeights;

namespace clockpart {
constexpr float firstBeat = 148, lastBeat = 216;
// The cuts: camera k is active from cuts[k - 1] (firstBeat for the first) to cuts[k].
constexpr float cuts[] = {164, 180, 188, 196, 204, 212};
// A wave of tube paths: their names' prefix, how many, and the beats their windows lie within.
struct Wave {
    const char* prefix;
    int count;
    float from, to;
};
constexpr Wave waves[3] = {{"Extrude", 6, 148, 180}, {"Fxtrude", 6, 180, 196},
                           {"Gxtrude", 8, 196, 214}};
// A tube's radius for an x scale of s is tubeRadius × s.
constexpr float tubeRadius = 0.07f;
// The voxel grid's finest and coarsest cells per metre over the part.
constexpr float finestCells = 5, coarsestCells = 2;
} // namespace clockpart

SceneContent clockContent(const TownHeights& town);

} // namespace tools
