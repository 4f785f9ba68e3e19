// TownHeights: triangles are binned by their plan bounding box; a point query interpolates the
// height of every binned triangle whose plan contains the point and keeps the highest.
#include "TownHeights.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {
// Cells are 1 m square in plan; a large triangle is listed in every cell its box touches.
const float cellSize = 1.0f;
}

TownHeights::TownHeights(const MeshWriter& town)
{
    // The bounds start inverted so the first triangle sets them, and they are read only when at
    // least one triangle exists.
    float lowX = 1e9f, highX = -1e9f, lowZ = 1e9f, highZ = -1e9f;
    // Indices are read three at a time, and one or two trailing indices that do not make a whole
    // triangle are skipped.
    for (size_t i = 0; i + 2 < town.indices.size(); i += 3) {
        Triangle t;
        float* corners[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k)
            std::copy(town.vertices[town.indices[i + size_t(k)]].position,
                      town.vertices[town.indices[i + size_t(k)]].position + 3, corners[k]);
        t.x0 = std::min({t.a[0], t.b[0], t.c[0]});
        t.x1 = std::max({t.a[0], t.b[0], t.c[0]});
        t.z0 = std::min({t.a[2], t.b[2], t.c[2]});
        t.z1 = std::max({t.a[2], t.b[2], t.c[2]});
        // No point on the triangle is higher than its highest corner, so queries can reject it on
        // this value without solving.
        t.highest = std::max({t.a[1], t.b[1], t.c[1]});
        lowX = std::min(lowX, t.x0), highX = std::max(highX, t.x1);
        lowZ = std::min(lowZ, t.z0), highZ = std::max(highZ, t.z1);
        triangles.push_back(t);
    }
    if (triangles.empty())
        return;
    // Flooring the origin and adding one to each count keeps every max bound inside the grid: lowX
    // 3.4 and highX 7.2 give originX 3 and columns ceil(4.2) + 1 = 6, and x1 = 7.2 falls in column
    // 4.
    originX = std::floor(lowX), originZ = std::floor(lowZ);
    columns = int(std::ceil((highX - originX) / cellSize)) + 1;
    rows = int(std::ceil((highZ - originZ) / cellSize)) + 1;
    cells.resize(size_t(columns) * size_t(rows));
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        // Offsets here are never negative, so truncation matches flooring.
        const int c0 = int((t.x0 - originX) / cellSize), c1 = int((t.x1 - originX) / cellSize);
        const int r0 = int((t.z0 - originZ) / cellSize), r1 = int((t.z1 - originZ) / cellSize);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                cells[size_t(r) * size_t(columns) + size_t(c)].push_back(uint32_t(i));
    }
}

template <typename Visit>
void TownHeights::visit(float x0, float x1, float z0, float z1, Visit&& f) const
{
    if (cells.empty())
        return;
    // Flooring maps a point just west of the origin to -1 rather than 0. A rectangle wholly
    // outside the grid leaves c0 > c1 or r0 > r1 after clamping, so no cell is read.
    const int c0 = std::max(0, int(std::floor((x0 - originX) / cellSize)));
    const int c1 = std::min(columns - 1, int(std::floor((x1 - originX) / cellSize)));
    const int r0 = std::max(0, int(std::floor((z0 - originZ) / cellSize)));
    const int r1 = std::min(rows - 1, int(std::floor((z1 - originZ) / cellSize)));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (uint32_t i : cells[size_t(r) * size_t(columns) + size_t(c)])
                f(triangles[i]);
}

float TownHeights::topBelow(float x, float z, float limit) const
{
    // Starting at 0 means a point with no surface, or only surfaces at or below 0, answers 0.
    float best = 0;
    visit(x, x, z, z, [&](const Triangle& t) {
        // A triangle whose highest corner cannot beat the current best is skipped before the
        // division.
        if (x < t.x0 || x > t.x1 || z < t.z0 || z > t.z1 || t.highest <= best)
            return;
        // Barycentric weights in plan; an upright triangle has no area there.
        const float d
            = (t.b[2] - t.c[2]) * (t.a[0] - t.c[0]) + (t.c[0] - t.b[0]) * (t.a[2] - t.c[2]);
        if (std::fabs(d) < 1e-6f)
            return;
        const float u = ((t.b[2] - t.c[2]) * (x - t.c[0]) + (t.c[0] - t.b[0]) * (z - t.c[2])) / d;
        const float v = ((t.c[2] - t.a[2]) * (x - t.c[0]) + (t.a[0] - t.c[0]) * (z - t.c[2])) / d;
        const float w = 1 - u - v;
        // The small negative slack keeps a point lying on an edge shared by two triangles from
        // falling through both.
        const float slack = -1e-5f;
        if (u < slack || v < slack || w < slack)
            return;
        const float y = u * t.a[1] + v * t.b[1] + w * t.c[1];
        // Surfaces at or above the limit are skipped, not clamped, so a roof overhead leaves
        // whatever lies beneath it.
        if (y < limit)
            best = std::max(best, y);
    });
    return best;
}

bool TownHeights::clear(float x0, float x1, float z0, float z1, float above) const
{
    bool open = true;
    visit(x0, x1, z0, z1, [&](const Triangle& t) {
        // Both overlap tests are strict, so a box that only touches the rectangle's edge leaves it
        // open.
        if (t.highest > above && t.x0 < x1 && x0 < t.x1 && t.z0 < z1 && z0 < t.z1)
            open = false;
    });
    return open;
}

bool TownHeights::crosses(Vec3 a, Vec3 b) const
{
    bool hit = false;
    const Vec3 d = b - a;
    visit(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z),
          [&](const Triangle& t) {
              // visit cannot stop early, so once a hit is found every remaining triangle returns
              // here.
              if (hit)
                  return;
              // Moller-Trumbore: the segment's parameter and the barycentric weights.
              const Vec3 p0{t.a[0], t.a[1], t.a[2]}, p1{t.b[0], t.b[1], t.b[2]},
                  p2{t.c[0], t.c[1], t.c[2]};
              const Vec3 e1 = p1 - p0, e2 = p2 - p0, h = cross(d, e2);
              const float det = dot(e1, h);
              // A determinant near zero means the segment runs parallel to the triangle's plane.
              if (std::fabs(det) < 1e-12f)
                  return;
              const Vec3 s = a - p0;
              const float u = dot(s, h) / det;
              const Vec3 q = cross(s, e1);
              const float v = dot(d, q) / det, along = dot(e2, q) / det;
              // along keeps the hit between a (0) and b (1); u and v keep it inside the triangle,
              // edges included.
              hit = u >= 0 && v >= 0 && u + v <= 1 && along >= 0 && along <= 1;
          });
    return hit;
}

} // namespace tools
