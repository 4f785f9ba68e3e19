// "screens" and "pinne". Concrete faces take the world-projected mapping of MeshBuilder; the lit
// edges map every face into the horizontal steel band of con006 (v 0.47 to 0.53), the part its
// specular map keeps bright, so the emissive material glows along the whole strip. Screen faces
// show one 512 × 256 panel of the 1024 × 512 credits texture each, inset by two texels so the
// neighbouring panel never bleeds in under filtering.
#include "IntroMeshes.h"

#include "IntroScene.h"

#include <cmath>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

// A box whose every face shows the steel band: u runs along the box's longest side.
void litStrip(MeshBuilder& to, Vec3 l, Vec3 h)
{
    const Vec3 size = h - l;
    const int along = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    auto uv = [&](Vec3 p) {
        const float a = along == 0 ? p.x : (along == 1 ? p.y : p.z);
        const float lowA = along == 0 ? l.x : (along == 1 ? l.y : l.z);
        // Across the strip v spans the band; which corner is "across" does not matter for a
        // band of one colour, so corners alternate by their height and depth.
        const float across = (p.y > l.y + 1e-4f) != (p.z > l.z + 1e-4f) ? 1.0f : 0.0f;
        return UV{(a - lowA) / 1.5f, 0.47f + 0.06f * across};
    };
    auto face = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
        to.quad(p0, p1, p2, p3, uv(p0), uv(p1), uv(p2), uv(p3));
    };
    face({l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}); // +z
    face({h.x, l.y, l.z}, {l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}); // -z
    face({h.x, l.y, h.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}); // +x
    face({l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}); // -x
    face({l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z}); // top
    face({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}); // bottom
}

// A box from two corners given in a face's frame: "along" and "out" span the face plane's
// horizontal and its normal.
void faceBox(MeshBuilder& to, Vec3 origin, Vec3 along, Vec3 out, float a0, float a1, float y0,
             float y1, float d0, float d1)
{
    const Vec3 p = origin + along * a0 + out * d0, q = origin + along * a1 + out * d1;
    litStrip(to, {std::fmin(p.x, q.x), y0, std::fmin(p.z, q.z)},
             {std::fmax(p.x, q.x), y1, std::fmax(p.z, q.z)});
}

// Built round the origin, set down where the prop stands in the town.
void standAt(MeshWriter& mesh, float x, float z)
{
    for (MeshVertex& v : mesh.vertices) {
        v.position[0] += x;
        v.position[2] += z;
    }
}

} // namespace

MeshWriter screens()
{
    using namespace kiosk;
    MeshWriter frameM, edgeM, screenM;
    MeshBuilder frame(frameM), edge(edgeM), screen(screenM);
    frame.tile = 2.5f;
    frame.box({-1.5f, 0, -1.5f}, {1.5f, 0.45f, 1.5f});           // plinth
    frame.box({-0.55f, 0.45f, -0.55f}, {0.55f, 4.0f, 0.55f});    // column
    frame.box({-0.9f, 4.0f, -0.9f}, {0.9f, 4.4f, 0.9f}, true);   // collar
    const float h = headHalf, top = 7.2f;
    frame.box({-h, 4.4f, -h}, {h, top, h}, true);                 // the head
    frame.box({-h - 0.2f, top, -h - 0.2f}, {h + 0.2f, top + 0.25f, h + 0.2f}, true); // cornice
    frame.box({-0.07f, top + 0.25f, -0.07f}, {0.07f, top + 2.0f, 0.07f}); // mast

    // The plinth's top edges glow at the paving.
    edge.tile = 1.5f;
    const float p = 1.52f, q = 1.46f;
    litStrip(edge, {-p, 0.45f, -p}, {p, 0.5f, -q});
    litStrip(edge, {-p, 0.45f, q}, {p, 0.5f, p});
    litStrip(edge, {-p, 0.45f, -q}, {-q, 0.5f, q});
    litStrip(edge, {q, 0.45f, -q}, {p, 0.5f, q});
    for (int k = 0; k < 4; ++k) {
        const Vec3 out{faces[k][0], 0, faces[k][1]};
        const Vec3 along = cross(Vec3{0, 1, 0}, out); // the viewer's right, facing the screen
        const Vec3 centre = out * h;
        const float w = screenHalfWidth, s = screenHalfHeight, y = screenCentreY, b = 0.05f;
        // A lit frame round the screen, and a band under the cornice.
        faceBox(edge, centre, along, out, -w - b, w + b, y + s, y + s + b, 0, 0.035f);
        faceBox(edge, centre, along, out, -w - b, w + b, y - s - b, y - s, 0, 0.035f);
        faceBox(edge, centre, along, out, -w - b, -w, y - s, y + s, 0, 0.035f);
        faceBox(edge, centre, along, out, w, w + b, y - s, y + s, 0, 0.035f);
        faceBox(edge, centre, along, out, -h, h, top - 0.16f, top - 0.1f, 0, 0.02f);

        // Panel k: top-left, top-right, bottom-left, bottom-right; v = 1 is the image's top row.
        const float inset = 2.0f / 1024.0f;
        const float u0 = 0.5f * float(k % 2) + inset, u1 = u0 + 0.5f - 2 * inset;
        const float v1 = 1.0f - 0.5f * float(k / 2) - inset, v0 = v1 - 0.5f + 2 * inset;
        const Vec3 o = centre + out * 0.012f;
        screen.quad(o + along * -w + Vec3{0, y - s, 0}, o + along * w + Vec3{0, y - s, 0},
                    o + along * w + Vec3{0, y + s, 0}, o + along * -w + Vec3{0, y + s, 0},
                    {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
    }
    MeshWriter mesh;
    for (const MeshWriter* part : {&frameM, &edgeM, &screenM})
        mesh.appendRange(*part);
    mesh.computeTangents();
    standAt(mesh, intro::screensX, intro::screensZ);
    return mesh;
}

std::vector<Needle> pinneNeedles()
{
    // The tallest in the middle, six round it leaning out, shorter and thinner towards the
    // back so the cluster reads as one rising gesture from any side.
    std::vector<Needle> needles;
    const float foot = pinnePlinthHeight;
    needles.push_back({{0, foot, 0}, {0, 1, 0}, 9.5f, 0.34f});
    const float lengths[6] = {7.2f, 5.0f, 6.1f, 4.2f, 5.6f, 3.6f};
    for (int i = 0; i < 6; ++i) {
        const float angle = pi / 3.0f * float(i) + 0.35f;
        const float at = 1.15f + 0.18f * float(i % 2);
        const float lean = (5.0f + 1.2f * float(i)) * pi / 180.0f;
        const Vec3 outward{std::sin(angle), 0, std::cos(angle)};
        needles.push_back({{outward.x * at, foot, outward.z * at},
                           normalised(Vec3{0, std::cos(lean), 0} + outward * std::sin(lean)),
                           lengths[i], 0.16f + 0.02f * lengths[i]});
    }
    return needles;
}

MeshWriter pinne()
{
    MeshWriter mesh;
    MeshBuilder b(mesh);
    b.tile = 2.5f;
    b.prism({0, 0, 0}, pinnePlinthRadius, 0, 0.25f, 12, false, true, pi / 12);
    b.prism({0, 0, 0}, pinnePlinthRadius - 0.4f, 0.25f, pinnePlinthHeight, 12, false, true,
            pi / 12);
    for (const Needle& n : pinneNeedles()) {
        // A frame across the axis; the shaft narrows to 45 % at 82 % of its length, then a
        // pyramid closes it.
        const Vec3 a = normalised(cross(n.axis, Vec3{0, 0, 1}));
        const Vec3 c = cross(a, n.axis);
        auto ring = [&](float along, float radius) {
            const Vec3 centre = n.base + n.axis * along;
            return std::vector<Vec3>{centre + a * radius + c * radius,
                                     centre - a * radius + c * radius,
                                     centre - a * radius - c * radius,
                                     centre + a * radius - c * radius};
        };
        // Sunk a little into the plinth, so a lean never lifts a corner off it.
        const std::vector<Vec3> foot = ring(-0.15f, n.radius), neck = ring(n.length * 0.82f,
                                                                          n.radius * 0.45f);
        const Vec3 tip = n.base + n.axis * n.length;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            // Corners run clockwise round the axis seen from the tip: wind each side so it
            // faces outwards.
            b.quad(foot[j], foot[i], neck[i], neck[j]);
            b.triangle(neck[j], neck[i], tip);
        }
    }
    mesh.computeTangents();
    standAt(mesh, intro::pinneX, intro::pinneZ);
    return mesh;
}

} // namespace tools
