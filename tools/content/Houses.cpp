// Houses: walls are four quads (never seen from inside), the plaster starts where the stone
// course ends and sits 5 cm inside it, so the course reads as a plinth. Windows are laid out
// per storey across the street front; shutters sit 4 cm proud of the wall so they never fight
// it for depth.
#include "Houses.h"

#include <algorithm>

namespace tools {

namespace {

// Window geometry in a frame along the front: "along" runs left to right seen from the street,
// "out" points into the street; point(a, y) is on the wall plane offset outwards by d.
struct Front {
    Vec3 origin, along, out;
    float length;
    Vec3 point(float a, float y, float d) const
    {
        return origin + along * a + out * d + Vec3{0, y, 0};
    }
};

Front frontOf(const House& h)
{
    // along = up × out, so a panel's corners wound along then up face out of the wall.
    switch (h.front) {
    case Facing::North:
        return {{h.x0, 0, h.z1}, {1, 0, 0}, {0, 0, 1}, h.x1 - h.x0};
    case Facing::South:
        return {{h.x1, 0, h.z0}, {-1, 0, 0}, {0, 0, -1}, h.x1 - h.x0};
    case Facing::East:
        return {{h.x1, 0, h.z1}, {0, 0, -1}, {1, 0, 0}, h.z1 - h.z0};
    case Facing::West:
        return {{h.x0, 0, h.z0}, {0, 0, 1}, {-1, 0, 0}, h.z1 - h.z0};
    }
    return {};
}

// A flat panel on the front: [a0,a1] × [y0,y1], d out from the wall.
void panel(MeshBuilder& to, const Front& f, float a0, float a1, float y0, float y1, float d)
{
    to.quad(f.point(a0, y0, d), f.point(a1, y0, d), f.point(a1, y1, d), f.point(a0, y1, d));
}

// A panel showing the part [t0, t1] of its texture, for shutters and doors.
void fitting(MeshBuilder& to, const Front& f, float a0, float a1, float y0, float y1, float d,
             UV t0, UV t1)
{
    to.quad(f.point(a0, y0, d), f.point(a1, y0, d), f.point(a1, y1, d), f.point(a0, y1, d), t0,
            {t1.u, t0.v}, t1, {t0.u, t1.v});
}

// A block proud of the wall by depth: the front and its four sides.
void block(MeshBuilder& to, const Front& f, float a0, float a1, float y0, float y1, float depth)
{
    panel(to, f, a0, a1, y0, y1, depth);
    const Vec3 p00 = f.point(a0, y0, 0), p10 = f.point(a1, y0, 0), p01 = f.point(a0, y1, 0),
               p11 = f.point(a1, y1, 0);
    const Vec3 o = f.out * depth;
    to.quad(p01 + o, p11 + o, p11, p01); // top
    to.quad(p00, p10, p10 + o, p00 + o); // underside
    to.quad(p00, p00 + o, p01 + o, p01); // left end
    to.quad(p10 + o, p10, p11, p11 + o); // right end
}

void window(HouseParts& parts, const Front& f, float centre, float sill, float width, float height)
{
    const float a0 = centre - width * 0.5f, a1 = centre + width * 0.5f;
    const float frame = 0.14f;
    // The concrete-and-steel set's band crossing (its vertical band at u = 0, horizontal at
    // v = 0.5) centred on the opening: dark panes behind an iron mullion and transom.
    fitting(parts.fittings, f, a0, a1, sill, sill + height, 0.04f, {-0.22f, 0.2f}, {0.22f, 0.8f});
    block(parts.stone, f, a0 - frame, a1 + frame, sill - frame, sill, 0.12f); // sill
    block(parts.stone, f, a0 - frame, a1 + frame, sill + height, sill + height + frame,
          0.08f); // lintel
    block(parts.stone, f, a0 - frame, a0, sill, sill + height, 0.08f);
    block(parts.stone, f, a1, a1 + frame, sill, sill + height, 0.08f);
}

} // namespace

void buildHouse(const House& h, HouseParts& parts, Random& random)
{
    for (MeshBuilder* part : {&parts.stone, &parts.roof, &parts.plaster})
        part->offset = {random.uniform(0, 1), random.uniform(0, 1)};
    const float inset = 0.05f;
    const float x0 = h.x0 + inset, x1 = h.x1 - inset, z0 = h.z0 + inset, z1 = h.z1 - inset;
    parts.stone.tile = 2.5f;
    parts.stone.box({h.x0, 0, h.z0}, {h.x1, h.groundCourse, h.z1});
    parts.plaster.tile = 4.0f;
    const float y0 = h.groundCourse, y1 = h.eave;
    parts.plaster.wall({x0, 0, z0}, {x1, 0, z0}, y0, y1);
    parts.plaster.wall({x1, 0, z0}, {x1, 0, z1}, y0, y1);
    parts.plaster.wall({x1, 0, z1}, {x0, 0, z1}, y0, y1);
    parts.plaster.wall({x0, 0, z1}, {x0, 0, z0}, y0, y1);

    const bool frontOnZ = h.front == Facing::North || h.front == Facing::South;
    // Ridge parallel to the street unless the gable faces it.
    const bool ridgeAlongZ = frontOnZ == h.gableToStreet;
    const float span = ridgeAlongZ ? (x1 - x0) : (z1 - z0);
    const float ridge = h.eave + span * 0.5f * h.pitch;
    parts.roof.tile = 2.0f; // eight rows of tiles per repeat
    parts.roof.gableRoof(x0, x1, z0, z1, h.eave, ridge, 0.45f, ridgeAlongZ, &parts.plaster);

    // A chimney through one slope, a little off the ridge.
    const float cx = x0 + (x1 - x0) * random.uniform(0.25f, 0.75f);
    const float cz = z0 + (z1 - z0) * random.uniform(0.3f, 0.7f);
    parts.stone.box({cx - 0.35f, h.eave, cz - 0.35f}, {cx + 0.35f, ridge + 1.0f, cz + 0.35f});

    // The street front: a door on the ground floor, windows on every storey.
    const Front f = frontOf(h);
    const int bays = std::max(1, int(f.length / 2.4f));
    const float bay = f.length / float(bays);
    const int door = int(random.next() % uint32_t(bays));
    // Two iron-bound leaves: the set's vertical band down the middle.
    const float doorway = bay * (float(door) + 0.5f);
    fitting(parts.fittings, f, doorway - 0.6f, doorway + 0.6f, 0.0f, 2.3f, 0.06f, {-0.3f, 0.03f},
            {0.3f, 0.97f});
    for (float floor = 0; floor + 2.6f < h.eave; floor += 3.0f) {
        for (int b = 0; b < bays; ++b) {
            if (floor == 0 && b == door)
                continue;
            if (floor > 0 && random.chance(0.12f))
                continue; // a blind bay now and then breaks the grid
            window(parts, f, bay * (float(b) + 0.5f), floor + 1.0f, 0.9f, floor == 0 ? 1.2f : 1.4f);
        }
    }
    // A gable facing the street gets an attic window.
    if (h.gableToStreet)
        window(parts, f, f.length * 0.5f, h.eave + 0.6f, 0.7f, 1.0f);
}

} // namespace tools
