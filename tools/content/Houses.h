// Houses for the town mesh: a stone ground course, rendered walls, a steep tiled roof with its
// gables, a chimney, and shuttered windows with stone surrounds on the street front. Each part
// goes to the builder of its texture set, so the caller decides the draw-range order.
#pragma once

#include "MeshBuilder.h"

#include <cstdint>

namespace tools {

// Deterministic generator (xorshift32): the same seed always builds the same town.
class Random {
public:
    explicit Random(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float uniform(float low, float high)
    {
        return low + (high - low) * float(next() >> 8) / 16777216.0f;
    }
    bool chance(float p) { return uniform(0, 1) < p; }

private:
    uint32_t state;
};

enum class Facing { North, South, East, West }; // +z, -z, +x, -x

struct HouseParts {
    MeshBuilder& stone;    // ground course, window surrounds, chimney
    MeshBuilder& roof;     // tiles
    MeshBuilder& plaster;  // walls and gables
    MeshBuilder& fittings; // shutters and doors
};

struct House {
    float x0, x1, z0, z1; // footprint
    Facing front;         // the street side: windows and door
    float eave;           // wall height
    float pitch;          // ridge rise per metre of half-span (steep: 1.2 to 1.5)
    bool gableToStreet;   // ridge runs away from the street, gable end faces it
    float groundCourse;   // height of the stone ground course
};

void buildHouse(const House& house, HouseParts& parts, Random& random);

} // namespace tools
