// skyline: the backdrop ring drawn round the camera (it is moved to the camera every frame), a
// band of roofs, towers and spires 300 m out. Its base reaches 60 m below the camera so it stays
// grounded at any camera height. Its texture coordinates address the skyline panorama by
// direction (below).
// cubes: a unit cube centred on the origin, one draw range, for the voxel effects.
#include "Houses.h"
#include "TownMeshes.h"

#include <cmath>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;
constexpr float radius = 300, base = -60, highest = 75;

} // namespace

MeshWriter skyline()
{
    MeshWriter mesh;
    MeshBuilder b(mesh);
    b.range();
    Random random(0x5c71e);
    // Walk round the ring in slices; each slice is a gabled house, a tower now and then, and a
    // few churches and keeps tall enough to mark a direction.
    float angle = 0;
    auto at = [](float a, float y, float rr) {
        return Vec3{std::sin(a) * rr, y, std::cos(a) * rr};
    };
    while (angle < 2 * pi - 0.01f) {
        const float pick = random.uniform(0, 1);
        const bool landmark = pick < 0.04f, tower = !landmark && pick < 0.2f;
        const float width = landmark ? random.uniform(26, 36)
            : tower                  ? random.uniform(8, 14)
                                     : random.uniform(10, 22);
        const float step = std::fmin(width / radius, 2 * pi - angle);
        const float r = radius + random.uniform(-20, 20);
        const float a0 = angle, a1 = angle + step, mid = (a0 + a1) * 0.5f;
        const float depth = 10;
        float eave = tower ? random.uniform(22, 40) : random.uniform(7, 20);
        if (landmark) {
            // A church: a tall nave roof with a spire rising from its middle.
            eave = random.uniform(20, 26);
            const float ridge = eave + random.uniform(10, 14);
            const float s0 = mid - 3.5f / radius, s1 = mid + 3.5f / radius;
            b.quad(at(a1, base, r), at(a0, base, r), at(a0, eave, r), at(a1, eave, r));
            b.quad(at(a1, eave, r), at(a0, eave, r), at(a0, ridge, r + depth),
                   at(a1, ridge, r + depth));
            const float spire = random.uniform(ridge + 5, ridge + 12),
                        tip = std::fmin(highest, spire + random.uniform(18, 28));
            b.quad(at(s1, eave, r - 2), at(s0, eave, r - 2), at(s0, spire, r - 2),
                   at(s1, spire, r - 2));
            b.triangle(at(s1, spire, r - 2), at(s0, spire, r - 2), at(mid, tip, r + 1));
            angle += step;
            continue;
        }
        // The front (facing the town) and the top edge; the ring is only ever seen from inside.
        b.quad(at(a1, base, r), at(a0, base, r), at(a0, eave, r), at(a1, eave, r));
        if (tower) {
            const float tip = std::fmin(highest, eave + random.uniform(8, 26));
            b.triangle(at(a1, eave, r), at(a0, eave, r), at(mid, tip, r + depth * 0.5f));
            b.triangle(at(a0, eave, r), at(a0, eave, r + depth), at(mid, tip, r + depth * 0.5f));
            b.triangle(at(a1, eave, r + depth), at(a1, eave, r), at(mid, tip, r + depth * 0.5f));
        } else if (random.chance(0.5f)) {
            // Gable towards the town.
            const float ridge = eave + width * 0.5f * random.uniform(1.1f, 1.5f);
            b.triangle(at(a1, eave, r), at(a0, eave, r), at(mid, ridge, r));
            b.quad(at(a0, eave, r), at(a0, eave, r + depth), at(mid, ridge, r + depth),
                   at(mid, ridge, r));
            b.quad(at(mid, ridge, r), at(mid, ridge, r + depth), at(a1, eave, r + depth),
                   at(a1, eave, r));
        } else {
            // Eaves towards the town: the slope rises away from the viewer.
            const float ridge = eave + depth * 0.5f * random.uniform(1.1f, 1.5f);
            b.quad(at(a1, eave, r), at(a0, eave, r), at(a0, ridge, r + depth * 0.5f),
                   at(a1, ridge, r + depth * 0.5f));
        }
        angle += step;
    }
    // Texture coordinates look the "skyline" panorama up by direction from the ring's centre,
    // where the camera always is: u once round, v by elevation, the horizon on the picture's row
    // 430 of 512 (v = 0.16) and the zenith at its top. The roofs then take the colour the picture
    // has behind them: dark against the glow, lit where its windows are.
    const float horizonV = 1.0f - 430.0f / 512.0f;
    for (MeshVertex& v : mesh.vertices) {
        const float a = std::atan2(v.position[0], v.position[2]);
        const float elevation = std::atan2(v.position[1], std::hypot(v.position[0], v.position[2]));
        v.texcoord[0] = (a < 0 ? a + 2 * pi : a) / (2 * pi);
        v.texcoord[1] = horizonV + (1 - horizonV) * elevation / (pi / 2);
    }
    // A face across the seam (u jumping from 1 back to 0) would smear the whole picture over it;
    // faces own their vertices, so lifting the low side by one repeat is safe.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        MeshVertex* t[3] = {&mesh.vertices[mesh.indices[i]], &mesh.vertices[mesh.indices[i + 1]],
                            &mesh.vertices[mesh.indices[i + 2]]};
        const float low
            = std::fmin(t[0]->texcoord[0], std::fmin(t[1]->texcoord[0], t[2]->texcoord[0]));
        const float high
            = std::fmax(t[0]->texcoord[0], std::fmax(t[1]->texcoord[0], t[2]->texcoord[0]));
        if (high - low > 0.5f)
            for (MeshVertex* v : t)
                if (v->texcoord[0] < 0.5f)
                    v->texcoord[0] += 1;
    }
    mesh.computeNormals();
    mesh.computeTangents();
    return mesh;
}

MeshWriter cubes()
{
    MeshWriter mesh;
    MeshBuilder b(mesh);
    b.range();
    // One texture repeat per face.
    const Vec3 l{-0.5f, -0.5f, -0.5f}, h{0.5f, 0.5f, 0.5f};
    const UV t0{0, 0}, t1{1, 0}, t2{1, 1}, t3{0, 1};
    b.quad({l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}, t0, t1, t2, t3);
    b.quad({h.x, l.y, l.z}, {l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}, t0, t1, t2, t3);
    b.quad({h.x, l.y, h.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, t0, t1, t2, t3);
    b.quad({l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}, t0, t1, t2, t3);
    b.quad({l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z}, t0, t1, t2, t3);
    b.quad({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}, t0, t1, t2, t3);
    mesh.computeTangents();
    return mesh;
}

} // namespace tools
