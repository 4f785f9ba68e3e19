// "clock": the clock part's tower, in the town's stone and timber with riveted-metal dials. The
// dials have no texture of their own: the plates take a plain plaster panel of the timber sheet,
// and rims, numerals and hands are geometry standing proud of each face, in the concrete sheet's
// steel, built in a frame per face (out along the face's normal, "along" the viewer's
// right, up). Everything stays within clocktower::reach, which the scene file's tubes keep clear of.
#include "ClockMeshes.h"

#include "MeshBuilder.h"

#include <cmath>

namespace tools {

namespace clocktower {

namespace {

// The profile's value strictly inside a band; a height on a step takes the wider side.
float bandReach(float y)
{
    // Plinth, shaft with pilasters, corbels, the stage with its dials, the spire's eaves, the
    // spire tapering to its apex at 25 m, the finial and its vane.
    const float steps[][2] = {{1.0f, 3.4f}, {10.4f, 3.2f}, {10.8f, 3.6f}, {11.2f, 4.0f},
                              {15.6f, 4.4f}, {16.0f, 4.5f}};
    if (y < 0)
        return 0;
    for (const auto& s : steps)
        if (y <= s[0])
            return s[1];
    if (y <= 25.0f)
        return std::fmax(0.6f, 4.5f * (25.0f - y) / 9.0f);
    return y <= tipY ? 0.6f : 0.0f;
}

} // namespace

float reach(float y) { return std::fmax(bandReach(y - 1e-3f), bandReach(y + 1e-3f)); }

} // namespace clocktower

namespace {

constexpr float pi = 3.14159265f;
constexpr float stageHalf = 4.1f, stageLow = 11.2f, stageHigh = 15.6f;
constexpr float spireEave = 16.0f, spireHalf = 4.5f, spireApex = 25.0f;
// Depths out of the stage wall: the rim stands from the wall to rimOut, the plate lies at the
// faces' centre (clocktower::faceOut from the axis), numerals on it, the hands in front.
constexpr float plateDepth = clocktower::faceOut - stageHalf, rimOut = plateDepth + 0.1f;

// A face's frame: centre on the stage wall at the dial's height, out its normal, along the
// viewer's right when facing it.
struct Dial {
    Vec3 centre, out, along, up{0, 1, 0};

    Vec3 at(float radius, float angle, float depth) const
    {
        // angle clockwise from twelve o'clock as the viewer sees it
        return centre + up * (radius * std::cos(angle)) + along * (radius * std::sin(angle))
            + out * depth;
    }
};

Dial dial(int k)
{
    const Vec3 out{clocktower::faces[k][0], 0, clocktower::faces[k][1]};
    return {out * stageHalf + Vec3{0, clocktower::faceY, 0}, out, cross(Vec3{0, 1, 0}, out)};
}

// A quad round centre c spanned by half-extent vectors t1, t2 (t1 × t2 along its normal).
void face(MeshBuilder& to, Vec3 c, Vec3 t1, Vec3 t2)
{
    to.quad(c - t1 - t2, c + t1 - t2, c + t1 + t2, c - t1 + t2);
}

// A slab lying on a dial: half-extents ha along a and hb along b (a × b = out), from depth d0
// to d1 out of the dial's plane. Its back, against the dial, is left open.
void slab(MeshBuilder& to, const Dial& d, Vec3 middle, Vec3 a, Vec3 b, float ha, float hb,
          float d0, float d1)
{
    const Vec3 m = middle + d.out * ((d0 + d1) * 0.5f);
    const Vec3 A = a * ha, B = b * hb, D = d.out * ((d1 - d0) * 0.5f);
    face(to, m + D, A, B);
    face(to, m + A, B, D);
    face(to, m - A, D, B);
    face(to, m + B, D, A);
    face(to, m - B, A, D);
}

// A slab from radius r0 to r1 along the angle (a numeral's bar, a hand).
void radialSlab(MeshBuilder& to, const Dial& d, float angle, float r0, float r1, float width,
                float d0, float d1)
{
    const Vec3 radial = d.up * std::cos(angle) + d.along * std::sin(angle);
    const Vec3 across = cross(radial, d.out);
    slab(to, d, d.centre + radial * ((r0 + r1) * 0.5f), across, radial, width * 0.5f,
         (r1 - r0) * 0.5f, d0, d1);
}

// Where the dials take their colours: the plate is the plain plaster of the timber sheet's
// upper-left panel (no beam crosses it), the numerals and hands the dark steel band across the
// middle of the concrete sheet, so the hands read against the plate.
constexpr UV plasterPanel{0.26f, 0.745f};
constexpr float plasterRadius = 0.18f;
constexpr UV steelBand{0.3f, 0.5f};

// The dial's plate: a flat disc of segments triangles facing out, the plaster panel laid over it.
void plate(MeshBuilder& to, const Dial& d, float radius, float depth, int segments)
{
    const Vec3 c = d.centre + d.out * depth;
    auto uv = [](float angle) {
        return UV{plasterPanel.u + plasterRadius * std::sin(angle),
                  plasterPanel.v + plasterRadius * std::cos(angle)};
    };
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * pi * float(i) / float(segments);
        const float a1 = 2 * pi * float(i + 1) / float(segments);
        to.triangle(c, d.at(radius, a1, depth), d.at(radius, a0, depth), plasterPanel, uv(a1),
                    uv(a0));
    }
}

// Faces that follow take the one colour at `at` of their sheet: a repeat far larger than the
// dial leaves every coordinate there.
void solidColour(MeshBuilder& to, UV at)
{
    to.tile = 1e5f;
    to.offset = at;
}

// A ring from r0 to r1 round the dial, from depth d0 to d1: its front and both of its sides.
void ring(MeshBuilder& to, const Dial& d, float r0, float r1, float d0, float d1, int segments)
{
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * pi * float(i) / float(segments);
        const float a1 = 2 * pi * float(i + 1) / float(segments);
        to.quad(d.at(r0, a0, d1), d.at(r0, a1, d1), d.at(r1, a1, d1), d.at(r1, a0, d1));
        to.quad(d.at(r1, a0, d0), d.at(r1, a0, d1), d.at(r1, a1, d1), d.at(r1, a1, d0));
        to.quad(d.at(r0, a0, d0), d.at(r0, a1, d0), d.at(r0, a1, d1), d.at(r0, a0, d1));
    }
}

} // namespace

MeshWriter clock()
{
    using namespace clocktower;
    MeshWriter parts[8];
    MeshBuilder shaft(parts[0]), trim(parts[1]), courses(parts[2]), rims(parts[3]),
        numerals(parts[4]), hands(parts[5]), ornaments(parts[6]), stage(parts[7]);

    // 1: the shaft, 6 m square, up to the corbels under the stage.
    shaft.tile = 2.5f;
    shaft.box({-3.0f, 1.0f, -3.0f}, {3.0f, 10.4f, 3.0f});

    // 2: the plinth, a pilaster up each corner, the door on the south side.
    trim.tile = 2.5f;
    trim.box({-3.4f, 0, -3.4f}, {3.4f, 1.0f, 3.4f});
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vec3 a{sx * 2.7f, 1.0f, sz * 2.7f}, b{sx * 3.2f, 10.4f, sz * 3.2f};
            trim.box({std::fmin(a.x, b.x), a.y, std::fmin(a.z, b.z)},
                     {std::fmax(a.x, b.x), b.y, std::fmax(a.z, b.z)});
        }
    trim.tile = 2.4f;
    trim.box({-0.8f, 1.0f, -3.1f}, {0.8f, 3.4f, -3.0f});

    // 3: a string course half-way up, the corbels stepping out to the stage, the stage's cornice.
    courses.tile = 2.5f;
    courses.box({-3.1f, 5.8f, -3.1f}, {3.1f, 6.1f, 3.1f}, true);
    courses.box({-3.6f, 10.4f, -3.6f}, {3.6f, 10.8f, 3.6f}, true);
    courses.box({-4.0f, 10.8f, -4.0f}, {4.0f, stageLow, 4.0f}, true);
    courses.box({-4.4f, stageHigh, -4.4f}, {4.4f, spireEave, 4.4f}, true);

    for (int k = 0; k < 4; ++k) {
        const Dial d = dial(k);
        // 4: the rim round the dial.
        rims.tile = 1.5f;
        ring(rims, d, dialRadius - 0.2f, dialRadius, 0, rimOut, 32);
        // 5: twelve bars, the quarters long and double.
        solidColour(numerals, steelBand);
        for (int h = 0; h < 12; ++h) {
            const float angle = 2 * pi * float(h) / 12;
            const bool quarter = h % 3 == 0;
            radialSlab(numerals, d, angle, quarter ? 1.0f : 1.2f, 1.45f, quarter ? 0.16f : 0.09f,
                       plateDepth, plateDepth + 0.05f);
        }
        // 6: the hands at ten past ten, and the boss they turn on.
        solidColour(hands, steelBand);
        radialSlab(hands, d, 2 * pi * (10 + 10.0f / 60) / 12, -0.15f, 0.95f, 0.13f, rimOut - 0.04f,
                   rimOut - 0.01f);
        radialSlab(hands, d, 2 * pi * 10 / 60, -0.2f, 1.4f, 0.08f, rimOut, rimOut + 0.03f);
        slab(hands, d, d.centre, d.along, d.up, 0.11f, 0.11f, plateDepth, rimOut + 0.07f);
        // 7: a bracket under each dial carrying its lamp.
        radialSlab(ornaments, d, pi, dialRadius + 0.05f, dialRadius + 0.35f, 0.3f, 0.0f, 0.2f);
        // 8: the dial's plate.
        plate(stage, d, dialRadius - 0.1f, plateDepth, 32);
    }

    // 7: the finial on the spire's apex: a rod, an orb, a spike and the weathervane.
    ornaments.tile = 1.0f;
    ornaments.prism({0, 0, 0}, 0.08f, spireApex - 0.4f, 26.6f, 8, true);
    ornaments.prism({0, 0, 0}, 0.28f, 25.9f, 26.3f, 12, true, false);
    ornaments.cone({0, 0, 0}, 0.28f, 26.3f, 26.6f, 12, true);
    ornaments.cone({0, 0, 0}, 0.06f, 26.6f, tipY, 6, true);
    ornaments.box({-0.6f, 26.75f, -0.03f}, {0.6f, 26.85f, 0.03f}, true);

    // 8: the clock stage and the spire, the part that turns to cubes.
    stage.tile = 2.5f;
    const float s = stageHalf;
    stage.wall({-s, 0, -s}, {s, 0, -s}, stageLow, stageHigh);
    stage.wall({s, 0, -s}, {s, 0, s}, stageLow, stageHigh);
    stage.wall({s, 0, s}, {-s, 0, s}, stageLow, stageHigh);
    stage.wall({-s, 0, s}, {-s, 0, -s}, stageLow, stageHigh);
    stage.tile = 2.0f;
    const float corner = spireHalf * std::sqrt(2.0f);
    stage.cone({0, 0, 0}, corner, spireEave, spireApex, 4, false, pi / 4);
    stage.disc({0, 0, 0}, corner, spireEave, 4, pi / 4);

    MeshWriter mesh;
    for (const MeshWriter& part : parts)
        mesh.appendRange(part);
    mesh.computeTangents();
    return mesh;
}

} // namespace tools
