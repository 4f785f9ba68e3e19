// The intro's worms as scene-file nulls ("Worm1".."Worm6"): each crawls a path over the real
// town (up a house front, round the eaves, over the roofs) or over the intro's props, keyed at
// every corner so the linear segments never cut through a surface. The intro draws a worm
// between the first and last key of its x channel and hides it from beat 64.
#pragma once

#include "Choreography.h"
#include "MeshBuilder.h"

#include <string>
#include <vector>

namespace tools {

class TownHeights;

// A path built over the town in plan: to() follows the highest surface (paving, roof, chimney)
// a fixed lift above it; steps between surfaces are climbed upright on their lower side, and a
// house front or a taller neighbour's gable met under its eaves or verge is climbed on the wall
// itself and round the overhang. point() adds a point the height field does not know (the
// props).
class Crawl {
public:
    Crawl(const TownHeights& town, float lift = 0.05f) : town(town), lift(lift) {}
    Crawl& from(float x, float z);
    Crawl& to(float x, float z);
    Crawl& point(Vec3 p);

    // The polyline without points that lie on the line through their neighbours.
    std::vector<Vec3> corners() const;
    float length() const;

    std::vector<Vec3> points;

private:
    float surface(float x, float z) const;
    bool overhangs(Vec3 edge, Vec3 dir, float high) const;
    void climbFront(Vec3 edge, Vec3 dir, float high);

    const TownHeights& town;
    float lift;
};

// A worm's head over time: the path walked at a speed that surges on every beat.
struct WormTrack {
    std::string name;
    float start = 0, end = 0; // beats
    std::vector<Vec3> path;   // corners
    std::vector<float> beats; // when the head passes each corner

    Vec3 at(float beat) const;
};

// The worms, in scene-file order, from the town and the props' placements.
std::vector<WormTrack> introWormTracks(const TownHeights& town);
// Writes each track as a null and a green light riding on its head.
void addIntroWorms(Choreography& scene, const std::vector<WormTrack>& tracks);

} // namespace tools
