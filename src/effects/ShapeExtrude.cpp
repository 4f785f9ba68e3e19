// The extrusion's layout and ring writer. Rings are framed with PathFrame, the frame the worm,
// the flagellum and the trail seeders use.
#include "effects/ShapeExtrude.h"
#include "effects/ShapeFunctor.h"

#include <algorithm>

ShapeExtrude::~ShapeExtrude()
{
    for (ShapeFunctor* path : paths)
        delete path;
}

void ShapeExtrude::newProfile()
{
    profiles.emplace_back();
}

void ShapeExtrude::addPoint(float x, float y, float nx, float ny)
{
    if (profiles.empty())
        newProfile();
    profiles.back().push_back({x, y, nx, ny});
}

void ShapeExtrude::copyFirstProfile()
{
    newProfile();
    if (profiles.size() > 1)
        profiles.back() = profiles.front();
}

void ShapeExtrude::addSegment(ShapeFunctor* functor, float start, float end)
{
    paths.push_back(functor);
    windows.emplace_back(start, end);
}

void ShapeExtrude::setTiling(float u, float v)
{
    uTiling = std::max(u, 0.0001f);
    vTiling = std::max(v, 0.0001f);
}

bool ShapeExtrude::layout()
{
    std::vector<Segment> laid;
    int32_t vertices = 0, indices = 0;
    for (size_t k = 0; k < windows.size(); ++k) {
        if (k >= profiles.size() || profiles[k].size() < 2)
            return false;
        const int32_t p = int32_t(profiles[k].size());
        Segment s;
        s.start = windows[k].first;
        s.end = windows[k].second;
        s.rings = int32_t((s.end - s.start) * float(ringsPerUnit));
        if (s.rings < 2)
            return false;
        s.firstVertex = vertices;
        s.firstIndex = indices;
        s.ringVertexCount = s.rings * p;
        s.firstCapVertex = vertices + s.ringVertexCount;
        vertices += s.rings * p + 2 * p + 2;
        indices += 6 * s.rings * p;
        laid.push_back(s);
    }
    segments = laid;
    vertexCount = vertices;
    indexCount = indices;
    return true;
}

namespace {

void put(float*& out, const Vec3& position, const Vec3& normal, float u, float v)
{
    const float vertex[8] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
    out = std::copy(vertex, vertex + 8, out);
}

} // namespace

void ShapeExtrude::writeSegment(size_t k, float end, float* vertices)
{
    const Segment& s = segments[k];
    const std::vector<ProfilePoint>& profile = profiles[k];
    const int32_t p = int32_t(profile.size());
    ShapeFunctor& path = *paths[k];
    // R rings from start to end inclusive: R − 1 steps, so consecutive segments meet.
    const float step = (end - s.start) / float(s.rings - 1);

    float* out = vertices + size_t(s.firstVertex) * floatsPerVertex;
    PathFrame frame;
    Vec3 centre, next;
    float scale, nextScale;
    path.evaluate(s.start, centre, scale);
    path.evaluate(s.start + step, next, nextScale);
    frame.start(centre, next);
    Vec3 firstTangent, lastTangent;
    for (int32_t i = 0; i < s.rings; ++i) {
        if (i > 0) {
            path.evaluate(s.start + float(i) * step, centre, scale);
            frame.advance(centre);
        }
        if (i == 0)
            firstTangent = frame.tangent;
        lastTangent = frame.tangent;
        for (int32_t j = 0; j < p; ++j) {
            const ProfilePoint& q = profile[size_t(j)];
            Vec3 normal = q.nx * frame.v + q.ny * frame.u;
            normalise(normal);
            put(out, centre + (scale * q.y) * frame.u + (scale * q.x) * frame.v, normal,
                float(j) * uTiling / float(p - 1), vTiling * float(i) * step);
        }
    }

    // Caps reuse the first and last ring positions with the ring's tangent as normal.
    const float* rings = vertices + size_t(s.firstVertex) * floatsPerVertex;
    const auto cap = [&](int32_t ring, const Vec3& normal, bool reversed) {
        Vec3 sum;
        float uSum = 0, vSum = 0;
        for (int32_t n = 0; n < p; ++n) {
            const int32_t j = reversed ? p - 1 - n : n;
            const float* r = rings + size_t(ring * p + j) * floatsPerVertex;
            const Vec3 position(r[0], r[1], r[2]);
            const float u = profile[size_t(j)].x * capUScale, v = profile[size_t(j)].y * capVScale;
            put(out, position, normal, u, v);
            sum += position;
            uSum += u;
            vSum += v;
        }
        put(out, (1.0f / float(p)) * sum, normal, uSum / float(p), vSum / float(p));
    };
    cap(0, -firstTangent, true);
    cap(s.rings - 1, lastTangent, false);
}

void ShapeExtrude::writeAll(float t, float* vertices)
{
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        const float end = t <= s.start + 0.0001f ? s.start + 0.0001f : std::min(t, s.end);
        writeSegment(k, end, vertices);
    }
}

void ShapeExtrude::writeIndices(std::vector<uint32_t>& out) const
{
    out.clear();
    out.reserve(size_t(indexCount));
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        const uint32_t p = uint32_t(profiles[k].size());
        const uint32_t a = uint32_t(s.firstVertex);
        for (uint32_t i = 0; i + 1 < uint32_t(s.rings); ++i)
            for (uint32_t j = 0; j < p; ++j) {
                const uint32_t j2 = (j + 1) % p;
                const uint32_t quad[6] = {a + p * i + j, a + p * i + j2, a + p * (i + 1) + j2,
                                          a + p * i + j, a + p * (i + 1) + j2, a + p * (i + 1) + j};
                out.insert(out.end(), quad, quad + 6);
            }
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t first = uint32_t(s.firstCapVertex) + c * (p + 1);
            for (uint32_t j = 0; j < p; ++j) {
                const uint32_t fan[3] = {first + p, first + j, first + (j + 1) % p};
                out.insert(out.end(), fan, fan + 3);
            }
        }
    }
}
