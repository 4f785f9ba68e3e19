// The cube grid's behaviour written out plainly, for the tests and the benchmark to hold CubeGrid
// to: lattice points linked to their neighbours, every point decayed, every ball over its whole
// index box, every cube polygonised on its own with its cut edges interpolated corner A to B.
// Header only; it shares nothing with CubeGrid but the triangle table.
#pragma once

#include "core/Vec3.h"
#include "effects/CubeGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cubegridreference {

// One lattice point: its position, the summed value and gradient of every ball that reached it,
// and links to the next point up each axis, which stay null on the grid's upper faces.
struct GridPoint {
    Vec3 position;
    float value = 0;
    Vec3 gradient;
    GridPoint* next[3] = {nullptr, nullptr, nullptr}; // one step along x, y, z
};

// Eight pointers into the grid's points, numbered by the constructor below; this numbering must be
// the one the triangle table was written for.
struct Cube {
    GridPoint* corners[8];
};

// Edge e joins corner edgeCorners[e][0] to corner edgeCorners[e][1], and polygonise interpolates
// from the first toward the second.
const int edgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

class ReferenceGrid {
public:
    // Builds and links n + 1 points per axis, 57³ = 185193, then n cubes per axis, 56³ = 175616,
    // each from one point and its links. The points vector is sized once before any address is
    // taken, since every next and corner pointer points into it.
    explicit ReferenceGrid(float gridSize) : size(gridSize)
    {
        points.resize(size_t((n + 1) * (n + 1) * (n + 1)));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                for (int k = 0; k <= n; ++k) {
                    GridPoint& p = point(i, j, k);
                    p.position = {coordinate(i), coordinate(j), coordinate(k)};
                    p.next[0] = i < n ? &point(i + 1, j, k) : nullptr;
                    p.next[1] = j < n ? &point(i, j + 1, k) : nullptr;
                    p.next[2] = k < n ? &point(i, j, k + 1) : nullptr;
                }
        cubes.reserve(size_t(n * n * n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    Cube cube;
                    // Corner 0 is point (i, j, k); 1 is one step in z, 3 one step in y, 2 one step
                    // in y and z, and 4 to 7 repeat that pattern one step in x. Cubes start only
                    // below n, so every link followed here is non-null.
                    GridPoint* c0 = &point(i, j, k);
                    cube.corners[0] = c0;
                    cube.corners[1] = c0->next[2];
                    cube.corners[3] = c0->next[1];
                    cube.corners[2] = cube.corners[3]->next[2];
                    cube.corners[4] = c0->next[0];
                    cube.corners[5] = cube.corners[4]->next[2];
                    cube.corners[7] = cube.corners[4]->next[1];
                    cube.corners[6] = cube.corners[7]->next[2];
                    cubes.push_back(cube);
                }
    }

    // k varies fastest: point (1, 0, 0) is entry 57 · 57 = 3249.
    GridPoint& point(int i, int j, int k) { return points[size_t(k + (n + 1) * (j + (n + 1) * i))]; }
    // Spreads the points evenly over [−size/2, size/2]: with size 16, point 0 sits at −8, point 28
    // at 0 and point 56 at 8.
    float coordinate(int i) const { return size * float(i) / float(n) - size / 2; }

    void scale(float f)
    {
        for (GridPoint& p : points) {
            p.value *= f;
            p.gradient = p.gradient * f;
        }
    }

    // Adds one ball to every point of its index box that lies strictly within r. In cell units
    // offset by n/2, the box runs from the floor of the lower reach to one past the ceiling of the
    // upper reach. With size 16, r = 3 and centre 0 the reaches are 17.5 and 38.5, so points 17 to
    // 39 are visited. A box wholly outside the grid returns before anything is added; otherwise
    // the box is clamped to 0 … n.
    void addBall(const Vec3& centre, float s, float r)
    {
        const float h = size / float(n), e = float(n) / 2;
        const float c[3] = {centre.x, centre.y, centre.z};
        int low[3], high[3];
        for (int a = 0; a < 3; ++a) {
            low[a] = int(std::floor((c[a] - r) / h + e));
            high[a] = int(std::ceil((c[a] + r) / h + e)) + 1;
        }
        for (int a = 0; a < 3; ++a)
            if (low[a] > n)
                return;
        for (int a = 0; a < 3; ++a)
            low[a] = std::max(low[a], 0);
        for (int a = 0; a < 3; ++a)
            if (high[a] <= 0)
                return;
        for (int a = 0; a < 3; ++a)
            high[a] = std::min(high[a], n + 1);
        // The reciprocals are taken once a ball, as CubeGrid takes them, so both fields agree to
        // the bit and no corner lands on the other side of the iso level by rounding alone.
        const float rr = r * r, third = r * 0.33333334f, inverse = 1.0f / r;
        const float nearScale = 3.0f / rr, farStrength = s * 1.5f;
        for (int i = low[0]; i < high[0]; ++i)
            for (int j = low[1]; j < high[1]; ++j)
                for (int k = low[2]; k < high[2]; ++k) {
                    GridPoint& p = point(i, j, k);
                    const Vec3 d = p.position - centre;
                    const float q = d.x * d.x + d.y * d.y + d.z * d.z;
                    if (q > rr)
                        continue;
                    const float distance = std::sqrt(q);
                    float f;
                    // Within r/3 the value falls as s·(1 − 3d²/r²) and beyond it as 1.5·s·(1 −
                    // d/r)². Both give 2s/3 at d = r/3, and the outer one reaches 0 at r, so the
                    // field is continuous.
                    if (distance < third) {
                        f = (1.0f - q * nearScale) * s;
                    } else if (distance < r) {
                        const float t = 1.0f - distance * inverse;
                        f = farStrength * t * t;
                    } else {
                        continue;
                    }
                    p.value += f;
                    // The gradient d·r/d² points away from the centre with magnitude r/d. At q = 0
                    // the quotient is infinite and fails the test below.
                    const float g = r / q;
                    if (g <= FLT_MAX) // the centre on the point: no gradient
                        p.gradient += d * g;
                }
    }

    // Into out (capacity vertices of 6 floats); answers the vertex count.
    int polygonise(float iso, float* out, int capacity)
    {
        int vertexCount = 0;
        for (const Cube& cube : cubes) {
            // Bit c is set when corner c lies below iso, so cases 0 and 255 have every corner on
            // one side and no cut edge.
            int index = 0;
            for (int c = 0; c < 8; ++c)
                if (iso > cube.corners[c]->value)
                    index |= 1 << c;
            float vertices[12][6];
            bool cut = false;
            for (int e = 0; e < 12; ++e) {
                const GridPoint& a = *cube.corners[edgeCorners[e][0]];
                const GridPoint& b = *cube.corners[edgeCorners[e][1]];
                // An edge is cut when its corners' bits differ, and only those slots of vertices
                // are filled. Because one corner is below iso and the other is not, b.value −
                // a.value is nonzero and u lies between 0 and 1.
                if (((index >> edgeCorners[e][0]) ^ (index >> edgeCorners[e][1])) & 1) {
                    cut = true;
                    const float u = (iso - a.value) / (b.value - a.value);
                    const Vec3 position = a.position + u * (b.position - a.position);
                    // The normal is the gradient blended by the same u and is left unnormalised.
                    const Vec3 normal = a.gradient + u * (b.gradient - a.gradient);
                    const float vertex[6] = {position.x, position.y, position.z,
                                             normal.x,   normal.y,   normal.z};
                    std::memcpy(vertices[e], vertex, sizeof(vertex));
                }
            }
            if (!cut)
                continue;
            for (const int8_t* row = cubeTriangles[index]; *row != -1; row += 3) {
                // A triangle is written only while vertexCount + 3 < capacity, so capacity 4 holds
                // one triangle and capacity 3 none. The first triangle that does not fit ends the
                // whole pass, so out holds a prefix of the full surface.
                if (!(vertexCount + 3 < capacity))
                    return vertexCount;
                // Each row is written as its first, third and second entries, which reverses the
                // table's winding.
                for (int v : {row[0], row[2], row[1]}) {
                    std::memcpy(out, vertices[v], sizeof(vertices[v]));
                    out += 6;
                }
                vertexCount += 3;
            }
        }
        return vertexCount;
    }

    // Cells per axis.
    const int n = 56;
    // Edge length of the grid, which is centred on the origin.
    float size;
    // Never resized after construction, since the next and corners pointers hold addresses into
    // it.
    std::vector<GridPoint> points;
    // Kept in i, j, k order, which is the order polygonise visits them and so the order its
    // triangles come out.
    std::vector<Cube> cubes;
};

} // namespace cubegridreference
