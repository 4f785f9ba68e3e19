// TownHeights: the built town mesh seen from above, for scene files that move things over it
// (worms along roofs, buildings set down on free ground). A grid of 1 m cells lists the
// triangles whose plan touches each cell, so a query looks at a handful, not the whole town.
// Upright faces have no plan: a query on the line of a wall meets the roof above it, not the wall.
#pragma once

#include "MeshBuilder.h"
#include "MeshWriter.h"

#include <cstdint>
#include <vector>

namespace tools {

class TownHeights {
public:
    explicit TownHeights(const MeshWriter& town);

    // The highest surface over the point (roof, chimney, paving); 0 where nothing is built and
    // outside the grid.
    float top(float x, float z) const { return topBelow(x, z, 1e9f); }
    // The highest surface over the point that lies below the given height: under a roof's
    // eaves, the paving; inside a house's footprint, its stone ground course.
    float topBelow(float x, float z, float limit) const;
    // True when no triangle that rises above the given height reaches into the plan rectangle
    // (its bounding box overlaps it): a footprint there stands on open ground.
    bool clear(float x0, float x1, float z0, float z1, float above) const;
    // True when the straight segment from a to b passes through a triangle: a path between
    // two points in the open that goes through a wall or a roof on its way.
    bool crosses(Vec3 a, Vec3 b) const;

private:
    struct Triangle {
        float a[3], b[3], c[3];
        float x0, x1, z0, z1, highest;
    };
    template <typename Visit> void visit(float x0, float x1, float z0, float z1, Visit&& f) const;

    std::vector<Triangle> triangles;
    std::vector<std::vector<uint32_t>> cells;
    float originX = 0, originZ = 0;
    int columns = 0, rows = 0;
};

} // namespace tools
