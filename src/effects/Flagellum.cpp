// Flagellum strands: follow-the-leader chains with sphere avoidance and their ribbon vertices.
#include "effects/Flagellum.h"
#include "effects/EffectMesh.h"
#include "effects/ShapeFunctor.h"

#include <cmath>

bool Flagellum::create(int32_t strandCount, int32_t segmentCount)
{
    if (strandCount < 1 || segmentCount < 2)
        return false;
    segments = segmentCount;
    strands.assign(size_t(strandCount), FlagellumStrand());
    for (int32_t s = 0; s < strandCount; ++s) {
        // Strand s owns points [s·segments, (s+1)·segments); for example, 3 strands of 10 give
        // strand 2 the points 20 to 29.
        strands[s].firstPoint = s * segments;
        strands[s].endPoint = (s + 1) * segments;
    }
    points.assign(size_t(strandCount) * size_t(segments), Vec3());
    return true;
}

void Flagellum::initStrand(int32_t i, const Vec3& direction, const Vec3& head, float length,
                           float halfWidth)
{
    FlagellumStrand& strand = strands[size_t(i)];
    strand.head = head;
    strand.segmentLength = length;
    strand.reserved = length;
    strand.halfWidth = halfWidth;
    strand.frameInitialised = false; // a strand laid out afresh starts its frame afresh
    // Point k lies (k − first)·L along direction; for example, with first 20 and L 0.5, point 22
    // is at head + 1·direction.
    for (int32_t k = strand.firstPoint; k < strand.endPoint; ++k)
        points[size_t(k)] = head + (length * float(k - strand.firstPoint)) * direction;
}

void Flagellum::setHead(int32_t i, const Vec3& position, const Vec3& direction)
{
    FlagellumStrand& strand = strands[size_t(i)];
    const float l = strand.segmentLength;
    const int32_t first = strand.firstPoint;
    strand.head = position;
    points[size_t(first)] = position;
    // Only the first two points are set outright; each later point is placed from the two before
    // it, so this order matters.
    points[size_t(first) + 1] = position + l * direction;
    const float r2 = sphereRadius * sphereRadius;
    for (int32_t k = first + 2; k < strand.endPoint; ++k) {
        Vec3& point = points[size_t(k)];
        const Vec3& leader = points[size_t(k) - 1];
        // The old position relative to the point two back keeps the chain's bend. When that is
        // zero, the last link's direction is used, and when that is zero too, the head's
        // direction.
        Vec3 d = point - points[size_t(k) - 2];
        if (!normalise(d)) {
            d = leader - points[size_t(k) - 2];
            if (!normalise(d))
                d = direction;
        }
        // Before any push, the point sits exactly L from its leader.
        point = leader + l * d;
        const Vec3 fromCentre = point - sphereCentre;
        const float q = lengthSquared(fromCentre);
        // Only points strictly inside the sphere are moved. A radius of 0 makes r² − q ≤ 0, so
        // nothing is pushed.
        if (r2 - q > 0) {
            Vec3 out = fromCentre;
            // At the very centre there is no ray: leave along the link instead.
            if (!normalise(out))
                out = d;
            // For example, with r = 1 and the point 0.5 from the centre (q = 0.25), it moves √0.76
            // ≈ 0.87 outward, ending about 1.37 from the centre.
            point += std::sqrt(r2 - q + 0.01f) * out;
        }
    }
}

void Flagellum::writeRibbons(float* out)
{
    for (FlagellumStrand& strand : strands) {
        const Vec3& p0 = points[size_t(strand.firstPoint)];
        const Vec3& p1 = points[size_t(strand.firstPoint) + 1];
        PathFrame frame;
        if (strand.frameInitialised) {
            frame.startWithReference(p0, p1, strand.reference);
        } else {
            frame.start(p0, p1);
            strand.frameInitialised = true;
        }
        // The stored reference is u at the strand's first point, taken before any advance, so the
        // next frame starts from the same orientation.
        strand.reference = frame.u;
        for (int32_t k = strand.firstPoint; k < strand.endPoint; ++k) {
            // The first point starts the frame and each later one advances it, carrying the frame
            // down the strand.
            if (k > strand.firstPoint)
                frame.advance(points[size_t(k)]);
            // v never reaches 1: with 10 segments, the last point gets 0.9.
            const float v = float(k - strand.firstPoint) / float(segments);
            for (int side = 0; side < 2; ++side) {
                // Side 0 is offset by +w·V and side 1 by −w·V, and the side number doubles as the
                // u coordinate.
                const Vec3 p =
                    frame.point + (side == 0 ? strand.halfWidth : -strand.halfWidth) * frame.v;
                const float vertex[floatsPerVertex] = {
                    p.x, p.y, p.z, frame.u.x, frame.u.y, frame.u.z, float(side), v};
                for (float value : vertex)
                    *out++ = value;
            }
        }
    }
}

bool Flagellum::createMesh()
{
    if (strands.empty())
        return false;
    std::vector<uint32_t> indices;
    writeIndices(indices);
    // There are two vertices per point. The indices are written once as static data, since create
    // fixes the strand layout.
    mesh = makeEffectMesh(vertexCount(), StreamDraw, indices, StaticDraw);
    return true;
}

void Flagellum::update()
{
    if (!mesh)
        return;
    // A failed map skips the write, but unmapVertices still unbinds.
    if (float* vertices = mapVertices(*mesh))
        writeRibbons(vertices);
    unmapVertices(*mesh);
}

void Flagellum::writeIndices(std::vector<uint32_t>& out) const
{
    out.clear();
    // Each strand has segments − 1 point pairs with 6 indices each; for example, 3 strands of 10
    // need 162.
    out.reserve(strands.size() * size_t(segments - 1) * 6);
    for (const FlagellumStrand& strand : strands)
        for (int32_t k = strand.firstPoint; k + 1 < strand.endPoint; ++k) {
            // left = 2k, right = 2k + 1: (left, right, next left) and (right, next right,
            // next left) both turn anticlockwise seen from +U.
            const uint32_t a = uint32_t(2 * k);
            // Vertex 2k belongs to point k because writeRibbons writes strands in order, two
            // vertices per point. For k = 0 this gives (0,1,2) and (1,3,2).
            const uint32_t triangles[6] = {a, a + 1, a + 2, a + 1, a + 3, a + 2};
            out.insert(out.end(), triangles, triangles + 6);
        }
}

Vec3 strandDirection(const Vec3& head, const Vec3& previousHead, const float* worldMatrix, float t,
                     float wobble)
{
    Vec3 direction = head - previousHead;
    // A move under 1e-6 squared, that is 1e-3 in length, falls back to the world matrix's second
    // row.
    if (lengthSquared(direction) < 1e-6f || !normalise(direction))
        direction = {worldMatrix[4], worldMatrix[5], worldMatrix[6]};
    // Each axis wobbles by its own phase, taken from the head's coordinate on that axis.
    direction += wobble * Vec3(std::sin(t + head.x), std::sin(t + head.y), std::sin(t + head.z));
    if (!normalise(direction))
        direction = {0, 1, 0};
    return direction;
}
