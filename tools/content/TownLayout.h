// Where things are in the town, for the scene files that move through it (metres, y up, ground
// at y = 0). The market square is centred on the town centre; two streets cross there and run
// out to the gates of the round town wall. Houses line both sides of every street and the
// square. Scene authors: open ground for the effects is the square and the street middles.
#pragma once

namespace tools::town {

constexpr float centreX = 30, centreZ = 141; // the square's centre (the rain falls around it)
constexpr float squareHalf = 20;             // the square spans centre ± 20 m
constexpr float streetHalf = 2.5f;           // streets are 5 m wide
constexpr float wallRadius = 100;            // inner face of the town wall
constexpr float wallHeight = 9;
constexpr float groundHalf = 160;      // the paved ground spans centre ± 160 m in fine cells
constexpr float outerGroundHalf = 400; // and ± 400 m in coarse ones, past the skyline's ring
constexpr float fountainRadius = 3.5f; // the fountain basin in the square's middle
// The square's other furniture, as offsets from the centre: a well (radius 1.1 m) and a market
// cross (2.4 m plinth). The rest of the square is open paving.
constexpr float wellX = 12, wellZ = 11;
constexpr float crossX = -13, crossZ = -12;
// Street lamps stand 2 m either side of each street's middle line, every 16 m.

} // namespace tools::town
