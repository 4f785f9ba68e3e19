// Tube caps and indices shared by the extrusion and the worm.
#include "effects/Tube.h"

#include <algorithm>

// Packs the eight floats of one vertex and returns out + 8, so callers chain writes by assigning
// the result back to out.
float* putTubeVertex(float* out, const Vec3& position, const Vec3& normal, float u, float v)
{
    const float vertex[tubeFloatsPerVertex] = {position.x, position.y, position.z,
                                               normal.x, normal.y, normal.z, u, v};
    return std::copy(vertex, vertex + tubeFloatsPerVertex, out);
}

// Each cap is P copies of a saved ring plus a centre whose position and uv are the averages of
// those P copies. For example, P = 9 gives 10 vertices per cap and 20 in all, written straight
// after the R·P ring vertices.
void writeTubeCaps(float* out, const std::vector<Vec3>& capRings,
                   const std::vector<ProfilePoint>& profile, const Vec3& firstTangent,
                   const Vec3& lastTangent, float capUScale, float capVScale)
{
    const int32_t p = int32_t(profile.size());
    const auto cap = [&](int32_t ring, const Vec3& normal, bool reversed) {
        Vec3 sum;
        float uSum = 0, vSum = 0;
        for (int32_t n = 0; n < p; ++n) {
            // The start cap walks the profile backwards, so the same fan indices wind the opposite
            // way.
            const int32_t j = reversed ? p - 1 - n : n;
            const Vec3& position = capRings[size_t(ring * p + j)];
            const float u = profile[size_t(j)].x * capUScale, v = profile[size_t(j)].y * capVScale;
            out = putTubeVertex(out, position, normal, u, v);
            sum += position;
            uSum += u;
            vSum += v;
        }
        out = putTubeVertex(out, (1.0f / float(p)) * sum, normal, uSum / float(p), vSum / float(p));
    };
    cap(0, -firstTangent, true); // reversed: the same fan winding then faces backwards
    cap(1, lastTangent, false);
}

// Each of the (rings − 1)·P quads gives two triangles, and each cap gives P fan triangles. For
// example, rings = 4 and P = 9 give 3·9·6 = 162 plus 2·27 = 54, so 216 = 6·4·9 indices.
void appendTubeIndices(std::vector<uint32_t>& out, uint32_t a, uint32_t rings, uint32_t p)
{
    for (uint32_t i = 0; i + 1 < rings; ++i)
        for (uint32_t j = 0; j < p; ++j) {
            // The modulo joins the last profile column back to column 0, closing the ring.
            const uint32_t j2 = (j + 1) % p;
            const uint32_t quad[6] = {a + p * i + j, a + p * i + j2, a + p * (i + 1) + j2,
                                      a + p * i + j, a + p * (i + 1) + j2, a + p * (i + 1) + j};
            out.insert(out.end(), quad, quad + 6);
        }
    for (uint32_t c = 0; c < 2; ++c) {
        // The caps start after the rings·P ring vertices and take P + 1 each, so their centres are
        // first + p.
        const uint32_t first = a + rings * p + c * (p + 1);
        for (uint32_t j = 0; j < p; ++j) {
            const uint32_t fan[3] = {first + p, first + j, first + (j + 1) % p};
            out.insert(out.end(), fan, fan + 3);
        }
    }
}
