// "zidova": the robot creature, built from convex solids -- lofted chamfered blocks, faceted
// hubs on the joints' axes, wedges for fins, spurs and claws -- each the hull of a handful of
// points, so every face is flat and every edge bevelled, which is what reads under the part's
// plain grey material. A joint's hub is a cylinder about the axis the joint turns on, so it
// turns in place; the part below it sits between the clevis plates of the part above.
#include "RobotMeshes.h"

#include "MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;
using Points = std::vector<Vec3>;

// Where a part's local points go: an origin and three axes (a rotated, shifted frame).
struct Place {
    Vec3 origin, ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    Vec3 operator()(Vec3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
};

// A frame at origin turned by angle about y (from +z towards +x), then about x (+z down).
Place turned(Vec3 origin, float heading, float pitch = 0)
{
    const float ch = std::cos(heading), sh = std::sin(heading);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const Vec3 x{ch, 0, -sh}, z0{sh, 0, ch}, y{0, 1, 0};
    return {origin, x, y * cp + z0 * sp, z0 * cp - y * sp};
}

// The convex hull of the points as flat faces wound outwards. Brute force over point triples,
// which the few dozen points of a part afford; coplanar points make one polygon, fanned.
void hull(MeshBuilder& to, const Points& input)
{
    constexpr float eps = 1e-4f;
    Points points;
    for (const Vec3& p : input)
        if (std::none_of(points.begin(), points.end(),
                         [&](const Vec3& q) { return lengthSquared(p - q) < eps * eps; }))
            points.push_back(p);
    Vec3 centre;
    for (const Vec3& p : points)
        centre += p * (1.0f / float(points.size()));
    struct Plane {
        Vec3 n;
        float d;
    };
    std::vector<Plane> planes;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                Vec3 normal = cross(points[j] - points[i], points[k] - points[i]);
                if (length(normal) < 1e-6f)
                    continue;
                normal = normal * (1.0f / length(normal));
                float d = dot(normal, points[i]);
                if (dot(normal, centre) > d) {
                    normal = -normal;
                    d = -d;
                }
                if (std::any_of(points.begin(), points.end(),
                                [&](const Vec3& p) { return dot(normal, p) > d + eps; }))
                    continue;
                if (std::any_of(planes.begin(), planes.end(), [&](const Plane& q) {
                        return lengthSquared(q.n - normal) < 1e-6f && std::fabs(q.d - d) < 1e-3f;
                    }))
                    continue;
                planes.push_back({normal, d});
            }
    for (const Plane& plane : planes) {
        Points face;
        Vec3 middle;
        for (const Vec3& p : points)
            if (std::fabs(dot(plane.n, p) - plane.d) < 2 * eps)
                face.push_back(p);
        for (const Vec3& p : face)
            middle += p * (1.0f / float(face.size()));
        // Counter-clockwise seen from outside: the builder's front faces.
        const Vec3 u = normalised(face[0] - middle), v = cross(plane.n, u);
        std::sort(face.begin(), face.end(), [&](const Vec3& a, const Vec3& b) {
            return std::atan2(dot(a - middle, v), dot(a - middle, u))
                < std::atan2(dot(b - middle, v), dot(b - middle, u));
        });
        Points corners;
        for (size_t i = 0; i < face.size(); ++i) {
            const Vec3 a = face[(i + face.size() - 1) % face.size()], b = face[i],
                       c = face[(i + 1) % face.size()];
            if (length(cross(b - a, c - b)) > 1e-6f)
                corners.push_back(b);
        }
        for (size_t i = 1; i + 1 < corners.size(); ++i)
            to.triangle(corners[0], corners[i], corners[i + 1]);
    }
}

void solid(MeshBuilder& to, const Place& at, const Points& local)
{
    Points world;
    for (const Vec3& p : local)
        world.push_back(at(p));
    hull(to, world);
}

// A cross-section for a loft: a rectangle round (ca, cb) of half-sizes ha, hb with its corners
// cut by chamfer, lying across the loft's axis at `at`.
struct Section {
    float at, ca, cb, ha, hb, chamfer;
};

// The eight corners of each section, on the plane across axis (0 x, 1 y, 2 z); the section's
// a and b run along the two other axes in order (y, z for x; x, z for y; x, y for z).
Points loft(int axis, std::initializer_list<Section> sections)
{
    Points points;
    for (const Section& s : sections) {
        const float c = std::min({s.chamfer, s.ha * 0.95f, s.hb * 0.95f});
        const float corners[8][2] = {{s.ha, s.hb - c}, {s.ha - c, s.hb},   {c - s.ha, s.hb},
                                     {-s.ha, s.hb - c}, {-s.ha, c - s.hb}, {c - s.ha, -s.hb},
                                     {s.ha - c, -s.hb}, {s.ha, c - s.hb}};
        for (const auto& k : corners) {
            const float a = s.ca + k[0], b = s.cb + k[1];
            points.push_back(axis == 0 ? Vec3{s.at, a, b}
                                       : axis == 1 ? Vec3{a, s.at, b} : Vec3{a, b, s.at});
        }
    }
    return points;
}

// A faceted cylinder about axis through centre, its rims chamfered.
Points cylinder(int axis, Vec3 centre, float radius, float halfLength, int sides,
                float chamfer = 0)
{
    Points points;
    const float c = std::min(chamfer, std::min(radius, halfLength) * 0.9f);
    const float rings[4][2] = {{-halfLength, radius - c}, {c - halfLength, radius},
                               {halfLength - c, radius}, {halfLength, radius - c}};
    for (const auto& ring : rings)
        for (int i = 0; i < sides; ++i) {
            const float a = 2 * pi * (float(i) + 0.5f) / float(sides);
            const float u = ring[1] * std::cos(a), v = ring[1] * std::sin(a), w = ring[0];
            points.push_back(centre
                             + (axis == 0 ? Vec3{w, u, v} : axis == 1 ? Vec3{u, w, v}
                                                                       : Vec3{u, v, w}));
        }
    return points;
}

// A blade of the given half-thickness across x through the outline's points (y, z pairs).
Points blade(float halfThickness, std::initializer_list<std::array<float, 2>> outline,
             float x = 0)
{
    Points points;
    for (const auto& p : outline)
        for (float side : {-halfThickness, halfThickness})
            points.push_back({x + side, p[0], p[1]});
    return points;
}

Points mirrored(Points points, bool right)
{
    if (right)
        for (Vec3& p : points)
            p.x = -p.x;
    return points;
}

const Place here{};

void body(MeshBuilder& to)
{
    // The torso: a deep chest narrowing to the tail socket, the breastplate over its front.
    solid(to, here,
          loft(2, {{-0.84f, 0, 0.02f, 0.42f, 0.3f, 0.12f},
                   {-0.42f, 0, 0.04f, 0.64f, 0.5f, 0.18f},
                   {0.3f, 0, 0.06f, 0.7f, 0.54f, 0.2f},
                   {0.76f, 0, 0.1f, 0.48f, 0.38f, 0.14f}}));
    solid(to, here,
          loft(2, {{0.5f, 0, 0.02f, 0.44f, 0.34f, 0.1f}, {0.88f, 0, 0.06f, 0.34f, 0.24f, 0.08f}}));
    // The armoured back: a raised plate and three fins down the spine.
    solid(to, here,
          loft(2, {{-0.66f, 0, 0.5f, 0.4f, 0.1f, 0.05f}, {0.5f, 0, 0.58f, 0.5f, 0.12f, 0.05f}}));
    const float fins[3][2] = {{-0.5f, 0.3f}, {-0.12f, 0.26f}, {0.26f, 0.2f}};
    for (const auto& f : fins)
        solid(to, here,
              blade(0.045f, {{0.62f, f[0] - 0.18f}, {0.62f, f[0] + 0.2f}, {0.7f + f[1], f[0] - 0.12f},
                             {0.66f + f[1], f[0] - 0.2f}}));
    for (bool right : {false, true}) {
        const float s = right ? -1.0f : 1.0f;
        // The shoulder plates over the arms' sockets.
        solid(to, here,
              mirrored(loft(2, {{0.24f, 0.78f, 0.44f, 0.2f, 0.14f, 0.07f},
                                {0.78f, 0.78f, 0.42f, 0.18f, 0.13f, 0.07f}}),
                       right));
        // The hip axles out to the thighs' hubs, and the armour skirt above each.
        solid(to, here, cylinder(0, {s * 0.66f, zidovarig::hip.y, zidovarig::hip.z}, 0.2f, 0.1f, 10, 0.03f));
        solid(to, here,
              mirrored(loft(2, {{-0.4f, 0.72f, -0.06f, 0.06f, 0.2f, 0.04f},
                                {0.3f, 0.74f, -0.02f, 0.06f, 0.24f, 0.04f}}),
                       right));
        // The back vents, angled up and back, where two trails leave.
        const Vec3 mouth{s * zidovarig::ventMouth.x, zidovarig::ventMouth.y,
                         zidovarig::ventMouth.z};
        const Vec3 base = mouth + Vec3{0, -0.24f, 0.36f};
        const Place vent = turned(base, pi, -std::atan2(0.24f, 0.36f));
        solid(to, vent, cylinder(2, {0, 0, 0.22f}, 0.1f, 0.22f, 8, 0.02f));
        solid(to, vent, cylinder(2, {0, 0, 0.42f}, 0.12f, 0.03f, 8, 0.01f));
    }
    // The neck, rising forwards from the chest to a ball the head turns on, and the tail's
    // socket.
    const Vec3 neckBase{0, 0.3f, 0.6f}, neckRise = zidovarig::neck - neckBase;
    const Place neck = turned(neckBase, 0, -std::atan2(neckRise.y, neckRise.z));
    solid(to, neck, cylinder(2, {0, 0, 0.05f}, 0.26f, 0.08f, 10, 0.03f));
    solid(to, neck,
          loft(2, {{0.0f, 0, 0, 0.2f, 0.2f, 0.07f}, {length(neckRise), 0, 0, 0.16f, 0.17f, 0.06f}}));
    solid(to, here, cylinder(0, zidovarig::neck, 0.17f, 0.17f, 10, 0.09f));
    solid(to, here, cylinder(2, {0, zidovarig::tailRoot.y, zidovarig::tailRoot.z + 0.04f}, 0.27f, 0.08f, 10,
                             0.03f));
    // Belly plates, three across.
    for (float z : {-0.38f, 0.0f, 0.38f})
        solid(to, here, loft(2, {{z - 0.16f, 0, -0.5f, 0.42f, 0.05f, 0.03f},
                                 {z + 0.16f, 0, -0.52f, 0.44f, 0.05f, 0.03f}}));
}

void head(MeshBuilder& to)
{
    // The socket on the neck's ball, then the skull: long, wide at the brow, tapering to the
    // snout.
    solid(to, here, cylinder(2, {0, 0, -0.02f}, 0.2f, 0.12f, 10, 0.03f));
    solid(to, here,
          loft(2, {{-0.1f, 0, 0.08f, 0.27f, 0.21f, 0.09f},
                   {0.26f, 0, 0.12f, 0.33f, 0.26f, 0.1f},
                   {0.62f, 0, 0.05f, 0.25f, 0.17f, 0.08f},
                   {0.9f, 0, -0.01f, 0.14f, 0.1f, 0.04f}}));
    // The brow jutting over the eyes, the eyes, a crest and two horns swept back.
    solid(to, here,
          loft(2, {{0.28f, 0, 0.33f, 0.36f, 0.07f, 0.03f}, {0.64f, 0, 0.2f, 0.28f, 0.055f, 0.02f}}));
    for (bool right : {false, true}) {
        solid(to, here, mirrored(cylinder(2, {0.17f, 0.13f, 0.63f}, 0.065f, 0.05f, 6, 0.01f), right));
        solid(to, here,
              mirrored(loft(2, {{-0.02f, 0.3f, 0.02f, 0.05f, 0.13f, 0.03f},
                                {0.4f, 0.32f, 0.0f, 0.04f, 0.11f, 0.03f}}),
                       right));
        solid(to, here,
              blade(0.04f, {{0.26f, 0.16f}, {0.36f, 0.02f}, {0.52f, -0.42f}, {0.44f, -0.34f}},
                    right ? -0.22f : 0.22f));
    }
    solid(to, here, blade(0.035f, {{0.34f, -0.1f}, {0.38f, 0.44f}, {0.56f, -0.06f}, {0.5f, 0.24f}}));
}

void jaw(MeshBuilder& to)
{
    solid(to, here, cylinder(0, {0, 0, 0}, 0.08f, 0.26f, 8, 0.02f));
    solid(to, here,
          loft(2, {{-0.04f, 0, -0.05f, 0.25f, 0.08f, 0.04f},
                   {0.5f, 0, -0.06f, 0.21f, 0.08f, 0.04f},
                   {0.82f, 0, -0.03f, 0.11f, 0.05f, 0.03f}}));
    // Teeth along both sides.
    for (float x : {-0.16f, 0.16f})
        for (float z : {0.3f, 0.46f, 0.62f})
            solid(to, here, Points{{x - 0.035f, 0.0f, z - 0.035f}, {x + 0.035f, 0.0f, z - 0.035f},
                                   {x, 0.0f, z + 0.035f}, {x, 0.1f, z}});
}

void thigh(MeshBuilder& to, bool right)
{
    using namespace zidovarig;
    const float end = -thighLength;
    solid(to, here, cylinder(0, {0, 0, 0}, 0.27f, 0.14f, 12, 0.04f));
    solid(to, here,
          loft(1, {{-0.05f, 0, 0.0f, 0.17f, 0.25f, 0.07f},
                   {-0.45f, 0, 0.02f, 0.2f, 0.28f, 0.08f},
                   {end + 0.22f, 0, 0.0f, 0.14f, 0.17f, 0.05f}}));
    // A plate down its front, and the clevis round the knee.
    solid(to, here,
          loft(1, {{-0.12f, 0, 0.27f, 0.13f, 0.05f, 0.02f}, {-0.78f, 0, 0.24f, 0.11f, 0.05f, 0.02f}}));
    for (float x : {-0.19f, 0.19f}) {
        solid(to, here, cylinder(0, {x, end, 0}, 0.2f, 0.04f, 10, 0.015f));
        solid(to, here, loft(1, {{end + 0.3f, x, 0, 0.04f, 0.15f, 0.02f},
                                 {end, x, 0, 0.04f, 0.16f, 0.02f}}));
    }
    // A cable housing on the outer side.
    solid(to, here,
          mirrored(loft(1, {{-0.2f, 0.21f, -0.05f, 0.04f, 0.07f, 0.02f},
                            {-0.7f, 0.22f, -0.06f, 0.04f, 0.07f, 0.02f}}),
                   right));
}

void shin(MeshBuilder& to, bool right)
{
    using namespace zidovarig;
    const float end = -shinLength;
    solid(to, here, cylinder(0, {0, 0, 0}, 0.19f, 0.145f, 12, 0.03f));
    // The knee turns back: a spur behind it.
    solid(to, here, blade(0.07f, {{0.08f, -0.1f}, {-0.24f, -0.12f}, {-0.04f, -0.42f}}));
    solid(to, here,
          loft(1, {{-0.08f, 0, -0.02f, 0.12f, 0.15f, 0.05f},
                   {-0.55f, 0, 0.02f, 0.13f, 0.17f, 0.05f},
                   {end + 0.16f, 0, 0.0f, 0.09f, 0.11f, 0.03f}}));
    // The drive piston on the front: sleeve and rod.
    solid(to, here, cylinder(1, {0, -0.36f, 0.21f}, 0.07f, 0.18f, 8, 0.015f));
    solid(to, here, cylinder(1, {0, -0.78f, 0.19f}, 0.045f, 0.26f, 8, 0.01f));
    solid(to, here, cylinder(0, {0, end, 0}, 0.12f, 0.1f, 10, 0.02f));
    solid(to, here,
          mirrored(loft(1, {{-0.15f, 0.14f, -0.02f, 0.025f, 0.1f, 0.01f},
                            {-0.9f, 0.11f, -0.01f, 0.025f, 0.07f, 0.01f}}),
                   right));
}

void foot(MeshBuilder& to)
{
    const float sole = zidovarig::sole.y;
    for (float x : {-0.135f, 0.135f}) {
        solid(to, here, cylinder(0, {x, 0, 0}, 0.15f, 0.03f, 10, 0.01f));
        solid(to, here, loft(1, {{0.0f, x, 0.0f, 0.03f, 0.13f, 0.01f},
                                 {sole + 0.14f, x, 0.0f, 0.03f, 0.2f, 0.01f}}));
    }
    // The pad under the ankle, flat underneath.
    solid(to, here,
          loft(2, {{-0.3f, 0, sole + 0.11f, 0.19f, 0.11f, 0.05f},
                   {0.04f, 0, sole + 0.13f, 0.25f, 0.13f, 0.05f},
                   {0.28f, 0, sole + 0.09f, 0.22f, 0.09f, 0.04f}}));
    // Three toes splayed forward and a spur back, each ending in a claw down to the sole.
    const float toes[4][2] = {{-0.45f, 0.44f}, {0.0f, 0.48f}, {0.45f, 0.44f}, {pi, 0.2f}};
    for (const auto& t : toes) {
        const float reach = t[1];
        const Place toe = turned({0, 0, t[0] == pi ? -0.24f : 0.2f}, t[0]);
        solid(to, toe,
              loft(2, {{0.0f, 0, sole + 0.09f, 0.075f, 0.09f, 0.03f},
                       {reach, 0, sole + 0.07f, 0.06f, 0.07f, 0.025f}}));
        solid(to, toe, Points{{-0.05f, sole, reach - 0.04f}, {0.05f, sole, reach - 0.04f},
                              {-0.04f, sole + 0.13f, reach - 0.02f},
                              {0.04f, sole + 0.13f, reach - 0.02f}, {0, sole, reach + 0.16f},
                              {0, sole + 0.05f, reach + 0.15f}});
    }
}

void tail(MeshBuilder& to, int segment)
{
    const float length = zidovarig::tailLengths[segment];
    const float r0[3] = {0.27f, 0.2f, 0.14f}, r1[3] = {0.19f, 0.14f, 0.025f};
    const float r = r0[segment], e = r1[segment];
    // A collar on the joint, overlapping the segment before so a bend shows no gap.
    solid(to, here, cylinder(2, {0, 0, 0.0f}, r * 1.05f, 0.07f, 10, 0.02f));
    if (segment < 2)
        solid(to, here,
              loft(2, {{-0.02f, 0, 0, r, r * 0.92f, r * 0.35f},
                       {-length * 0.55f, 0, 0.01f, (r + e) * 0.5f + 0.02f, (r + e) * 0.46f, r * 0.3f},
                       {-length, 0, 0, e, e * 0.92f, e * 0.35f}}));
    else // the last one flattens into a blade
        solid(to, here,
              loft(2, {{-0.02f, 0, 0, r, r * 0.9f, r * 0.35f},
                       {-length * 0.6f, 0, 0, 0.07f, 0.12f, 0.03f},
                       {-length, 0, 0, e, 0.03f, 0.01f}}));
    // A fin along the top.
    const float top = r * 0.9f;
    solid(to, here,
          blade(0.03f, {{top - 0.04f, -0.08f}, {top - 0.04f, -length * 0.8f},
                        {top + 0.16f - 0.04f * float(segment), -length * 0.3f}}));
}

void upperArm(MeshBuilder& to)
{
    solid(to, here, cylinder(0, {0, 0, 0}, 0.16f, 0.1f, 10, 0.03f));
    solid(to, here,
          loft(1, {{-0.05f, 0, 0, 0.1f, 0.12f, 0.04f},
                   {-zidovarig::upperArmLength + 0.1f, 0, 0, 0.08f, 0.1f, 0.03f}}));
    for (float x : {-0.09f, 0.09f})
        solid(to, here, cylinder(0, {x, -zidovarig::upperArmLength, 0}, 0.11f, 0.025f, 8, 0.01f));
}

void forearm(MeshBuilder& to)
{
    solid(to, here, cylinder(0, {0, 0, 0}, 0.09f, 0.065f, 8, 0.015f));
    solid(to, here,
          loft(1, {{-0.02f, 0, 0, 0.09f, 0.1f, 0.03f},
                   {-0.4f, 0, 0.01f, 0.11f, 0.13f, 0.04f},
                   {-0.6f, 0, 0, 0.1f, 0.1f, 0.03f}}));
    // A gauntlet plate on the back of the forearm.
    solid(to, here, loft(1, {{-0.08f, 0, -0.12f, 0.08f, 0.03f, 0.01f},
                             {-0.52f, 0, -0.14f, 0.1f, 0.03f, 0.01f}}));
    // Three claws, hooked forwards.
    for (float x : {-0.065f, 0.0f, 0.065f}) {
        const float tip = -zidovarig::clawReach;
        solid(to, here, Points{{x - 0.025f, -0.58f, -0.05f}, {x + 0.025f, -0.58f, -0.05f},
                               {x - 0.025f, -0.58f, 0.06f}, {x + 0.025f, -0.58f, 0.06f},
                               {x, tip + 0.06f, 0.06f}, {x, tip, 0.12f}});
    }
}

} // namespace

MeshWriter zidova()
{
    MeshWriter mesh;
    // Each part its own range, made in the order of the layers (Layer).
    auto build = [&mesh](auto&& shape) {
        mesh.beginRange();
        MeshBuilder b(mesh);
        b.tile = 1.0f;
        shape(b);
    };
    build(body);
    build(head);
    build(jaw);
    for (bool right : {false, true}) {
        build([&](MeshBuilder& b) { thigh(b, right); });
        build([&](MeshBuilder& b) { shin(b, right); });
        build(foot);
    }
    for (int s = 0; s < 3; ++s)
        build([&](MeshBuilder& b) { tail(b, s); });
    for (int arm = 0; arm < 2; ++arm) {
        build(upperArm);
        build(forearm);
    }
    mesh.computeTangents();
    return mesh;
}

} // namespace tools
