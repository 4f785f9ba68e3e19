// The extrusion's layout and ring writer. Rings are framed with PathFrame, the frame the worm,
// the flagellum and the trail seeders use; caps and indices are the shared tube ones.
#include "effects/ShapeExtrude.h"
#include "effects/EffectMesh.h"
#include "effects/ShapeFunctor.h"
#include "effects/Tube.h"

#include <algorithm>
#include <limits>

// Deletes the functors addSegment took ownership of.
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
    // A point added before any newProfile call starts the first profile.
    if (profiles.empty())
        newProfile();
    profiles.back().push_back({x, y, nx, ny});
}

void ShapeExtrude::copyFirstProfile()
{
    newProfile();
    // More than one profile means one existed before the new one; otherwise the new profile stays
    // empty.
    if (profiles.size() > 1)
        profiles.back() = profiles.front();
}

void ShapeExtrude::addSegment(ShapeFunctor* functor, float start, float end)
{
    paths.push_back(functor);
    // Window k pairs with paths[k] and with profiles[k], which layout checks.
    windows.emplace_back(start, end);
}

void ShapeExtrude::setTiling(float u, float v)
{
    uTiling = std::max(u, 0.0001f);
    vTiling = std::max(v, 0.0001f);
}

bool ShapeExtrude::layout()
{
    // Built into a local list, so a refused layout leaves the previous segments and counts intact.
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
        // writeSegment divides by rings − 1, so fewer than two rings would divide by zero.
        if (s.rings < 2)
            return false;
        s.firstVertex = vertices;
        s.firstIndex = indices;
        s.ringVertexCount = s.rings * p;
        s.firstCapVertex = vertices + s.ringVertexCount;
        // Ring vertices plus two caps of P + 1 each: window [0, 1.9] at 8 per unit gives R = 15,
        // and with P = 10 that is 150 + 22 = 172 vertices and 900 indices.
        vertices += s.rings * p + 2 * p + 2;
        indices += 6 * s.rings * p;
        laid.push_back(s);
    }
    segments = laid;
    caps.resize(segments.size());
    for (size_t k = 0; k < segments.size(); ++k)
        caps[k].assign(2 * profiles[k].size(), Vec3());
    vertexCount = vertices;
    indexCount = indices;
    return true;
}

void ShapeExtrude::writeSegment(size_t k, float end, float* vertices, float width)
{
    const Segment& s = segments[k];
    const std::vector<ProfilePoint>& profile = profiles[k];
    const int32_t p = int32_t(profile.size());
    ShapeFunctor& path = *paths[k];
    // R rings from start to end inclusive: R − 1 steps, so consecutive segments meet.
    const float step = (end - s.start) / float(s.rings - 1);

    // Writing is sequential from the segment's first vertex: its rings, then its caps.
    float* out = vertices + size_t(s.firstVertex) * floatsPerVertex;
    std::vector<Vec3>& cap = caps[k];
    PathFrame frame;
    Vec3 centre, next;
    float scale, nextScale;
    path.evaluate(s.start, centre, scale);
    path.evaluate(s.start + step, next, nextScale);
    frame.start(centre, next);
    Vec3 firstTangent, lastTangent;
    for (int32_t i = 0; i < s.rings; ++i) {
        if (i > 0) {
            // Ring 0 reuses the centre and scale evaluated at start above.
            path.evaluate(s.start + float(i) * step, centre, scale);
            frame.advance(centre);
        }
        if (i == 0)
            firstTangent = frame.tangent;
        lastTangent = frame.tangent;
        for (int32_t j = 0; j < p; ++j) {
            const ProfilePoint& q = profile[size_t(j)];
            // The normal uses the same mapping as the position (ny on U, nx on V) so it turns with
            // the profile.
            Vec3 normal = q.nx * frame.v + q.ny * frame.u;
            normalise(normal);
            const float radius = width * scale;
            const Vec3 position = centre + (radius * q.y) * frame.u + (radius * q.x) * frame.v;
            saveCapPosition(cap, i, s.rings, j, position);
            // U divides by P − 1 so the last profile point reaches uTiling; V grows with distance
            // along the window from start.
            out = putTubeVertex(out, position, normal, float(j) * uTiling / float(p - 1),
                                vTiling * float(i) * step);
        }
    }

    // Caps come from the stored ring positions, never from the vertex buffer, which may be mapped
    // write-only.
    writeTubeCaps(out, cap, profile, firstTangent, lastTangent, capUScale, capVScale);
}

void ShapeExtrude::writeAll(float t, float* vertices)
{
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        const bool waiting = t <= s.start + 0.0001f;
        // Window [1, 3]: t = 2 spreads all R rings over [1, 2], t = 5 over [1, 3]; up to 1.0001
        // the segment is a zero-width sliver. Growth squeezes the rings rather than dropping any.
        writeSegment(k, waiting ? s.start + 0.0001f : std::min(t, s.end), vertices,
                     waiting ? 0.0f : 1.0f);
    }
}

void ShapeExtrude::writeIndices(std::vector<uint32_t>& out) const
{
    out.clear();
    out.reserve(size_t(indexCount));
    for (size_t k = 0; k < segments.size(); ++k)
        appendTubeIndices(out, uint32_t(segments[k].firstVertex), uint32_t(segments[k].rings),
                          uint32_t(profiles[k].size()));
}

Ref<Mesh> ShapeExtrude::build()
{
    // A refused layout builds no mesh and returns null.
    if (!layout())
        return nullptr;
    std::vector<uint32_t> indices;
    writeIndices(indices);
    mesh = makeEffectMesh(vertexCount, DynamicDraw, indices, StaticDraw);
    // Written as before every window: a wave built long before it grows stays unseen until then,
    // even when nothing rewrites it on the frames between.
    if (float* vertices = mapVertices(*mesh))
        writeAll(-std::numeric_limits<float>::infinity(), vertices);
    unmapVertices(*mesh);
    animated = true;
    return mesh;
}

void ShapeExtrude::map()
{
    if (mesh)
        mapped = mapVertices(*mesh);
}

void ShapeExtrude::update(float t)
{
    // Writes only between map and unmap of a built mesh.
    if (animated && mapped)
        writeAll(t, mapped);
}

void ShapeExtrude::unmap()
{
    if (!mesh)
        return;
    unmapVertices(*mesh);
    // Cleared so a later update cannot write through a stale pointer.
    mapped = nullptr;
}
