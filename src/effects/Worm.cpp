// The worm's rings: framed with PathFrame walking from the head backwards, capped and indexed as
// the extrusion's tubes are.
#include "effects/Worm.h"
#include "effects/EffectMesh.h"
#include "effects/ShapeFunctor.h"
#include "effects/Tube.h"

#include <algorithm>

// Stores the superformula parameters. The scale is clamped because a zero scale would collapse
// every profile point onto the axis.
void Worm::setShape(float a, float b, float m, float n1, float n2, float n3, float scale)
{
    shape.a = a, shape.b = b, shape.m = m, shape.n1 = n1, shape.n2 = n2, shape.n3 = n3;
    shape.scale = std::max(scale, 0.0001f);
}

// The ring count truncates ringsPerUnit·length. For example, 4 rings per unit over 2.6 gives
// int(10.4) = 10. caps is reset to 2·P zero points for the new profile.
bool Worm::layout(float wormLength)
{
    length = wormLength;
    maxRings = int32_t(float(ringsPerUnit) * wormLength);
    profile = shape.profile(sides);
    caps.assign(2 * profile.size(), Vec3());
    return maxRings >= 2 && profile.size() >= 3;
}

// The indices are written for every one of maxRings rings, and indexedRings records that count so
// update can skip the first rewrite.
bool Worm::create(float wormLength)
{
    if (!layout(wormLength))
        return false;
    indexScratch.clear();
    appendTubeIndices(indexScratch, 0, uint32_t(maxRings), uint32_t(profile.size()));
    mesh = makeEffectMesh(vertexCapacity(), StreamDraw, indexScratch, StaticDraw, indexCapacity());
    indexedRings = maxRings;
    return true;
}

// The mesh is unmapped even when mapping failed. A failed map writes 0 rings, and then the
// existing indices stay as they are.
void Worm::update(float visibleLength, float headTime)
{
    if (!mesh)
        return;
    float* vertices = mapVertices(*mesh);
    const int32_t rings = vertices ? writeVertices(visibleLength, headTime, vertices) : 0;
    unmapVertices(*mesh);
    // Indices are rebuilt only when some rings were written and their count differs from the
    // buffer's.
    if (rings > 0 && rings != indexedRings) {
        indexScratch.clear();
        appendTubeIndices(indexScratch, 0, uint32_t(rings), uint32_t(profile.size()));
        uploadEffectIndices(*mesh, indexScratch, indexCapacity());
        indexedRings = rings;
    }
}

// The CPU path: the same vertices as update, with the indices written into the caller's vector
// instead of the mesh.
int32_t Worm::writeRings(float visibleLength, float headTime, float* vertices,
                         std::vector<uint32_t>& indices)
{
    const int32_t m = writeVertices(visibleLength, headTime, vertices);
    if (m > 0) {
        indices.clear();
        appendTubeIndices(indices, 0, uint32_t(m), uint32_t(profile.size()));
    }
    return m;
}

int32_t Worm::writeVertices(float visibleLength, float headTime, float* vertices)
{
    const float l = std::min(visibleLength, length);
    const int32_t m = std::min(maxRings, int32_t(float(ringsPerUnit) * l));
    // With one ring or fewer there is no tangent to frame, and without a path nothing can be
    // placed.
    if (m <= 1 || !path)
        return 0;
    const float spacing = l / float(m);
    const int32_t p = int32_t(profile.size());
    if (caps.size() != 2 * profile.size())
        caps.assign(2 * profile.size(), Vec3()); // a profile set by hand, not by layout

    float* out = vertices;
    PathFrame frame;
    // The frame starts from the head towards the point one spacing earlier. The first tangent
    // therefore points down the body, and the start cap, facing −firstTangent, closes the head.
    Vec3 centre = path->position(headTime);
    frame.start(centre, path->position(headTime - spacing));
    Vec3 firstTangent, lastTangent;
    for (int32_t i = 0; i < m; ++i) {
        if (i > 0) {
            centre = path->position(headTime - float(i) * spacing);
            frame.advance(centre);
        }
        if (i == 0)
            firstTangent = frame.tangent;
        lastTangent = frame.tangent;
        // The taper halves ring 0 and grows by an eighth per ring: 0.5, 0.625, 0.75, 0.875, then 1
        // from ring 4 on.
        const float taper = (std::min(float(i) * 0.25f, 1.0f) + 1) / 2;
        for (int32_t j = 0; j < p; ++j) {
            const ProfilePoint& q = profile[size_t(j)];
            // The profile's x maps onto V and its y onto U, for the normal and the offset alike.
            // Renormalising keeps the normal unit length whatever the frame's rounding.
            Vec3 normal = q.nx * frame.v + q.ny * frame.u;
            normalise(normal);
            const Vec3 position = centre + taper * (q.x * frame.v + q.y * frame.u);
            saveCapPosition(caps, i, m, j, position);
            // u runs from 0 to uTiling across the profile columns. v divides by maxRings − 1, so a
            // shorter visible worm ends its texture early instead of stretching it.
            out = putTubeVertex(out, position, normal, float(j) * uTiling / float(p - 1),
                                float(i) * vTiling / float(maxRings - 1));
        }
    }
    // The caps go straight after the m·P ring vertices, with cap uv equal to the profile x and y.
    writeTubeCaps(out, caps, profile, firstTangent, lastTangent, 1, 1);
    return m;
}
