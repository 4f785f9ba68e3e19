// The town as every part's scene file shows it, so the town is the same town in every part: the
// moonlight, the lamps, the window lights and the fountain's light, and the four landmark
// buildings on the same free ground with their own lights. A generator adds these where it
// wants them in its item order; it never restates them. Items are named:
//   "Moon"; "Lamp1".."Lamp11", "Window1".."Window8", "Fountain";
//   "Building1.lwo".."Building4.lwo" (layer 1: the parts place the building copies from them,
//   parts/Town.h), "Arcade", "Shop", "Belfry", "Passage".
#pragma once

#include "Choreography.h"

namespace tools {

class TownHeights;

// The colours of the town's lights: lanterns and lit interiors, and light through windows.
inline constexpr float warmLight[3] = {1.0f, 0.6f, 0.26f};
inline constexpr float windowLight[3] = {1.0f, 0.56f, 0.22f};

// The cold moonlight: a distant light, dim and blue.
LightSetup moonlight();
// "Moon", shining from high in the south-west of the square onto its middle.
Choreography::Item addMoonlight(Choreography& scene);
// Lanterns ("Lamp1".."Lamp11"): the square's corner lamps, the street lamps nearest the square
// and the south street's; window light on the square's fronts ("Window1".."Window8"); the
// fountain's light.
void addStreetLights(Choreography& scene);
// "Building1.lwo".."Building4.lwo", each on the clear site nearest its place in the town, its
// street front turned as close to facing the square as the ground allows, and each building's
// own light. Open ground stays open: no site on the square, the streets or within reach of the
// wall, and none over another.
void placeLandmarks(Choreography& scene, const TownHeights& town);

} // namespace tools
