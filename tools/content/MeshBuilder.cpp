// MeshBuilder: each primitive emits its own vertices (no sharing between faces), so edges are
// hard unless a primitive sets smooth normals itself. Tangents are left to
// MeshWriter::computeTangents once the whole mesh stands.
#include "MeshBuilder.h"

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

// The face's texture axes: u horizontal, v up the slope; level faces take u along the first edge.
void faceAxes(Vec3 normal, Vec3 firstEdge, Vec3& u, Vec3& v)
{
    // The texture's u axis is the horizontal line in the face's plane, so wall and roof textures
    // run level; for a face with normal (0,0,1) this gives u = (1,0,0) and v = (0,1,0).
    const Vec3 up{0, 1, 0};
    Vec3 horizontal = cross(up, normal);
    // A level face has no horizontal direction of its own (up × normal is near zero), so the first
    // edge gives u instead.
    if (dot(horizontal, horizontal) < 1e-6f)
        horizontal = firstEdge;
    u = normalised(horizontal);
    v = normalised(cross(normal, u));
    // Both axes flip together, keeping u × v along the normal, so that v runs uphill on sloped and
    // upright faces and level faces facing down keep a consistent orientation.
    if (dot(v, up) < -1e-6f || (std::fabs(dot(v, up)) <= 1e-6f && normal.y < 0)) {
        v = v * -1.0f;
        u = u * -1.0f;
    }
}

} // namespace

// Each call appends a new vertex even when an identical one exists; the returned index is only
// used by the triangles of the same primitive.
uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, UV t)
{
    MeshVertex v;
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    v.texcoord[0] = t.u, v.texcoord[1] = t.v;
    return mesh.addVertex(v);
}

// World-space planar mapping, so neighbouring faces with the same axes meet without a seam: with
// tile 2, a point 3 m along u gets u = 1.5 plus the offset.
UV MeshBuilder::project(Vec3 p, Vec3 uAxis, Vec3 vAxis) const
{
    return {dot(p, uAxis) / tile + offset.u, dot(p, vAxis) / tile + offset.v};
}

// The corners must go counter-clockwise seen from the front, because the normal is taken from the
// two edges at p0; the face is assumed planar.
void MeshBuilder::quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3)
{
    const Vec3 n = normalised(cross(p1 - p0, p3 - p0));
    Vec3 u, v;
    faceAxes(n, p1 - p0, u, v);
    quad(p0, p1, p2, p3, project(p0, u, v), project(p1, u, v), project(p2, u, v),
         project(p3, u, v));
}

// Split along the p0–p2 diagonal; all four vertices share the flat normal, which is what makes
// edges hard.
void MeshBuilder::quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, UV t0, UV t1, UV t2, UV t3)
{
    const Vec3 n = normalised(cross(p1 - p0, p3 - p0));
    const uint32_t a = vertex(p0, n, t0), b = vertex(p1, n, t1), c = vertex(p2, n, t2),
                   d = vertex(p3, n, t3);
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(a, c, d);
}

// Same winding rule as quad: counter-clockwise from the visible side.
void MeshBuilder::triangle(Vec3 p0, Vec3 p1, Vec3 p2)
{
    const Vec3 n = normalised(cross(p1 - p0, p2 - p0));
    Vec3 u, v;
    faceAxes(n, p1 - p0, u, v);
    triangle(p0, p1, p2, project(p0, u, v), project(p1, u, v), project(p2, u, v));
}

void MeshBuilder::triangle(Vec3 p0, Vec3 p1, Vec3 p2, UV t0, UV t1, UV t2)
{
    const Vec3 n = normalised(cross(p1 - p0, p2 - p0));
    mesh.addTriangle(vertex(p0, n, t0), vertex(p1, n, t1), vertex(p2, n, t2));
}

// l is the low corner and h the high one; each face is wound from outside, e.g. the +z face's
// edges (dx,0,0) and (0,dy,0) give normal +z. The bottom is optional for boxes that stand on the
// ground.
void MeshBuilder::box(Vec3 l, Vec3 h, bool bottom)
{
    quad({l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}); // +z
    quad({h.x, l.y, l.z}, {l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}); // -z
    quad({h.x, l.y, h.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}); // +x
    quad({l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}); // -x
    quad({l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z}); // top
    if (bottom)
        quad({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z});
}

// The wall faces the side where, for a = (1,0,0) and b = (0,0,0), the normal is +z; y1 must exceed
// y0 or the face turns inward.
void MeshBuilder::wall(Vec3 a, Vec3 b, float y0, float y1)
{
    quad({b.x, y0, b.z}, {a.x, y0, a.z}, {a.x, y1, a.z}, {b.x, y1, b.z});
}

void MeshBuilder::gableRoof(float x0, float x1, float z0, float z1, float eave, float ridge,
                            float overhang, bool alongZ, MeshBuilder* gables)
{
    // Work in a frame where the ridge runs along "a" (x, or z when alongZ) and the slopes fall
    // along "b"; map back with swap.
    auto at = [alongZ](float a, float y, float b) {
        return alongZ ? Vec3{b, y, a} : Vec3{a, y, b};
    };
    const float a0 = (alongZ ? z0 : x0) - overhang, a1 = (alongZ ? z1 : x1) + overhang;
    const float b0 = alongZ ? x0 : z0, b1 = alongZ ? x1 : z1, mid = (b0 + b1) * 0.5f;
    // The roof plane carried past the walls by the overhang. Example: eave 3, ridge 5, walls at b
    // = 0 and 4 give mid 2, a slope of 1 m per metre, so an overhang of 0.4 drops the eave edge to
    // 2.6. Equal b0 and b1 would divide by zero.
    const float drop = (ridge - eave) / (mid - b0) * overhang; // the slope carried past the walls
    const float lowEave = eave - drop;
    // Winding flips when the frame swaps axes.
    auto face = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, MeshBuilder& to) {
        // Mapping through at() swaps x and z, a mirror, so the corner order is reversed to keep
        // normals outward.
        if (alongZ)
            to.quad(p0, p3, p2, p1);
        else
            to.quad(p0, p1, p2, p3);
    };
    // The two slopes span the ridge length plus the overhang at each end, and the eave edges sit
    // the overhang beyond the walls.
    face(at(a0, lowEave, b1 + overhang), at(a1, lowEave, b1 + overhang), at(a1, ridge, mid),
         at(a0, ridge, mid), *this);
    face(at(a1, lowEave, b0 - overhang), at(a0, lowEave, b0 - overhang), at(a0, ridge, mid),
         at(a1, ridge, mid), *this);
    // The roof's underside, a board's thickness below: seen from the street under the eaves and
    // the verges, the slopes would otherwise show their back faces.
    const float t = 0.12f;
    // Same corners as the slopes but in reverse order, so the underside faces down and out.
    face(at(a1, lowEave - t, b1 + overhang), at(a0, lowEave - t, b1 + overhang),
         at(a0, ridge - t, mid), at(a1, ridge - t, mid), *this);
    face(at(a0, lowEave - t, b0 - overhang), at(a1, lowEave - t, b0 - overhang),
         at(a1, ridge - t, mid), at(a0, ridge - t, mid), *this);
    // Fascia boards along the eaves and the verges' edges close the gap between the two.
    face(at(a0, lowEave, b1 + overhang), at(a0, lowEave - t, b1 + overhang),
         at(a1, lowEave - t, b1 + overhang), at(a1, lowEave, b1 + overhang), *this);
    face(at(a1, lowEave, b0 - overhang), at(a1, lowEave - t, b0 - overhang),
         at(a0, lowEave - t, b0 - overhang), at(a0, lowEave, b0 - overhang), *this);
    for (float a : {a0, a1}) {
        // The far verge is wound in reverse so both end boards face away from the roof along the
        // ridge.
        const bool far = a == a1;
        auto verge = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
            far ? face(p1, p0, p3, p2, *this) : face(p0, p1, p2, p3, *this);
        };
        verge(at(a, lowEave - t, b1 + overhang), at(a, lowEave, b1 + overhang), at(a, ridge, mid),
              at(a, ridge - t, mid));
        verge(at(a, ridge - t, mid), at(a, ridge, mid), at(a, lowEave, b0 - overhang),
              at(a, lowEave - t, b0 - overhang));
    }
    // Gable triangles go to a separate builder, so they can take the walls' texture set; they
    // stand at the wall lines, not at the overhang, from eave height to the ridge.
    if (gables) {
        const float g0 = alongZ ? z0 : x0, g1 = alongZ ? z1 : x1;
        auto tri = [&](Vec3 p0, Vec3 p1, Vec3 p2) {
            if (alongZ)
                gables->triangle(p0, p2, p1);
            else
                gables->triangle(p0, p1, p2);
        };
        tri(at(g1, eave, b1), at(g1, eave, b0), at(g1, ridge, mid));
        tri(at(g0, eave, b0), at(g0, eave, b1), at(g0, ridge, mid));
    }
}

// The centre's y is ignored: y0 and y1 are absolute heights. Angles go from +z towards +x, and u
// runs round the circumference in metres over tile so the texture is not stretched on any radius.
void MeshBuilder::prism(Vec3 c, float radius, float y0, float y1, int sides, bool smooth, bool cap,
                        float phase)
{
    const float circumference = 2 * pi * radius;
    for (int i = 0; i < sides; ++i) {
        const float a0 = phase + 2 * pi * float(i) / float(sides),
                    a1 = phase + 2 * pi * float(i + 1) / float(sides);
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        const Vec3 p0 = c + d0 * radius, p1 = c + d1 * radius;
        const float u0 = circumference * float(i) / float(sides) / tile;
        const float u1 = circumference * float(i + 1) / float(sides) / tile;
        const UV t0{u0, y0 / tile}, t1{u1, y0 / tile}, t2{u1, y1 / tile}, t3{u0, y1 / tile};
        // Smooth sides give each corner the radial normal, so shading rounds across the hard
        // vertex seams; otherwise each side is a flat quad.
        if (smooth) {
            const uint32_t a = vertex({p0.x, y0, p0.z}, d0, t0),
                           b = vertex({p1.x, y0, p1.z}, d1, t1),
                           e = vertex({p1.x, y1, p1.z}, d1, t2),
                           f = vertex({p0.x, y1, p0.z}, d0, t3);
            mesh.addTriangle(a, b, e);
            mesh.addTriangle(a, e, f);
        } else {
            quad({p0.x, y0, p0.z}, {p1.x, y0, p1.z}, {p1.x, y1, p1.z}, {p0.x, y1, p0.z}, t0, t1, t2,
                 t3);
        }
        // The cap is a fan at y1 wound to face up; there is never a bottom cap.
        if (cap)
            triangle({c.x, y1, c.z}, {p0.x, y1, p0.z}, {p1.x, y1, p1.z});
    }
}

void MeshBuilder::cone(Vec3 c, float radius, float y0, float apex, int sides, bool smooth,
                       float phase)
{
    // The slant height, used as the apex's v so the texture keeps its scale up the slope.
    const float slope = std::sqrt(radius * radius + (apex - y0) * (apex - y0));
    for (int i = 0; i < sides; ++i) {
        const float a0 = phase + 2 * pi * float(i) / float(sides),
                    a1 = phase + 2 * pi * float(i + 1) / float(sides);
        const Vec3 p0 = c + Vec3{std::sin(a0), 0, std::cos(a0)} * radius + Vec3{0, y0, 0};
        const Vec3 p1 = c + Vec3{std::sin(a1), 0, std::cos(a1)} * radius + Vec3{0, y0, 0};
        const Vec3 top{c.x, apex, c.z};
        if (!smooth) {
            triangle(p0, p1, top);
            continue;
        }
        auto normal = [&](float a) {
            // Perpendicular to the slant: its dot with the base-to-apex direction (−sin a·r, h,
            // −cos a·r) is zero.
            return normalised(Vec3{std::sin(a) * (apex - y0), radius, std::cos(a) * (apex - y0)});
        };
        const float w = 2 * pi * radius / float(sides) / tile;
        const uint32_t a = vertex(p0, normal(a0), {w * float(i), 0});
        const uint32_t b = vertex(p1, normal(a1), {w * float(i + 1), 0});
        // The apex has no single normal, so each side gets its own apex vertex with the normal at
        // its mid-angle.
        const uint32_t t
            = vertex(top, normal((a0 + a1) * 0.5f), {w * (float(i) + 0.5f), slope / tile});
        mesh.addTriangle(a, b, t);
    }
}

// Wound centre, a1, a0, the reverse of prism's cap, so the disc faces down, as for an underside; y
// is absolute.
void MeshBuilder::disc(Vec3 c, float radius, float y, int sides, float phase)
{
    for (int i = 0; i < sides; ++i) {
        const float a0 = phase + 2 * pi * float(i) / float(sides),
                    a1 = phase + 2 * pi * float(i + 1) / float(sides);
        triangle({c.x, y, c.z}, {c.x + std::sin(a1) * radius, y, c.z + std::cos(a1) * radius},
                 {c.x + std::sin(a0) * radius, y, c.z + std::cos(a0) * radius});
    }
}

} // namespace tools
