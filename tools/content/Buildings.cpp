// building1 to building4: the town's landmark buildings, each in its own frame (base at y = 0,
// centred on the origin, street front towards -z) because the scene files place and turn the
// copies. Draw ranges follow each building's texture-set table; parts are built apart and
// joined in table order. Timber framing (medieval16) is mapped one storey per repeat so its
// posts and rails line up with the floors.
#include "Houses.h"
#include "TownMeshes.h"

#include <cmath>
#include <initializer_list>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

// A window pane on a wall whose outward normal is out (an axis): centre c on the wall plane.
// The windows texture holds four bays (two by two: lit, dark, curtained, shuttered); a pane shows
// one bay cropped to its stone surround and sill, the variant picking which.
void pane(MeshBuilder& to, Vec3 c, Vec3 out, float width, float height, int variant)
{
    const Vec3 along = cross(Vec3{0, 1, 0}, out);
    const Vec3 o = c + out * 0.03f;
    const Vec3 half = along * (width * 0.5f);
    const float bayU = 0.5f * float(variant % 2), bayV = 0.5f * float((variant / 2) % 2);
    const float u0 = bayU + 0.085f, u1 = bayU + 0.415f, v0 = bayV + 0.025f, v1 = bayV + 0.475f;
    to.quad(o - half, o + half, o + half + Vec3{0, height, 0}, o - half + Vec3{0, height, 0},
            {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
}

// Panes in a row along a wall from a to b (at the wall plane) at sill height y.
void paneRow(MeshBuilder& to, Vec3 a, Vec3 b, Vec3 out, float y, int count, float width,
             float height)
{
    for (int i = 0; i < count; ++i) {
        const float t = (float(i) + 0.5f) / float(count);
        const Vec3 c = a + (b - a) * t + Vec3{0, y, 0};
        // Bays vary along the row and from row to row, never the same bay twice running.
        pane(to, c, out, width, height, (i + int(y * 0.7f)) % 4);
    }
}

// Four walls round a rectangle from y0 to y1.
void walls(MeshBuilder& to, float x0, float x1, float z0, float z1, float y0, float y1)
{
    to.wall({x0, 0, z0}, {x1, 0, z0}, y0, y1);
    to.wall({x1, 0, z0}, {x1, 0, z1}, y0, y1);
    to.wall({x1, 0, z1}, {x0, 0, z1}, y0, y1);
    to.wall({x0, 0, z1}, {x0, 0, z0}, y0, y1);
}

// A level face seen from below (a jetty's or passage's ceiling), whatever order the corners
// come in.
void soffit(MeshBuilder& to, float xa, float xb, float za, float zb, float y)
{
    const float x0 = std::fmin(xa, xb), x1 = std::fmax(xa, xb), z0 = std::fmin(za, zb),
                z1 = std::fmax(za, zb);
    to.quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

MeshWriter join(std::initializer_list<const MeshWriter*> parts)
{
    MeshWriter mesh;
    for (const MeshWriter* part : parts)
        mesh.appendRange(*part);
    mesh.computeTangents();
    return mesh;
}

const Vec3 south{0, 0, -1}, north{0, 0, 1}, east{1, 0, 0}, west{-1, 0, 0};

} // namespace

MeshWriter building1()
{
    // Guild hall, 14 × 10 m: an open stone arcade on the street, the timber-framed hall above,
    // a metal roof with a bell turret on the ridge.
    MeshWriter floorM, roofM, metalM, stoneM, timberM, windowM, gableM;
    MeshBuilder floor(floorM), roof(roofM), metal(metalM), stone(stoneM), timber(timberM),
        glass(windowM), gables(gableM);
    const float x0 = -7, x1 = 7, z0 = -5, z1 = 5, arcade = 3.6f, eave = 9.0f;
    floor.tile = 2.0f;
    floor.box({x0 - 0.4f, 0, z0 - 0.4f}, {x1 + 0.4f, 0.15f, z1 + 0.4f});

    stone.tile = 2.5f;
    for (int i = 0; i <= 4; ++i) { // arcade piers on the street front
        const float x = x0 + 0.45f + (x1 - x0 - 0.9f) * float(i) / 4.0f;
        stone.box({x - 0.45f, 0.15f, z0}, {x + 0.45f, arcade, z0 + 0.9f});
    }
    stone.box({x0, 0.15f, z1 - 0.9f}, {x1, arcade, z1});               // back wall
    stone.box({x0, 0.15f, z0 + 0.9f}, {x0 + 0.9f, arcade, z1 - 0.9f}); // side walls
    stone.box({x1 - 0.9f, 0.15f, z0 + 0.9f}, {x1, arcade, z1 - 0.9f});
    stone.box({x0 - 0.1f, arcade, z0 - 0.1f}, {x1 + 0.1f, arcade + 0.45f, z1 + 0.1f},
              true); // the hall's floor

    timber.tile = eave - arcade - 0.45f;
    walls(timber, x0, x1, z0, z1, arcade + 0.45f, eave);
    glass.tile = 1.0f;
    paneRow(glass, {x1, 0, z0}, {x0, 0, z0}, south, arcade + 1.4f, 5, 1.3f, 2.2f);
    paneRow(glass, {x0, 0, z1}, {x1, 0, z1}, north, arcade + 1.4f, 5, 1.3f, 2.2f);
    paneRow(glass, {x0, 0, z0}, {x0, 0, z1}, west, arcade + 1.4f, 3, 1.3f, 2.2f);
    paneRow(glass, {x1, 0, z1}, {x1, 0, z0}, east, arcade + 1.4f, 3, 1.3f, 2.2f);

    const float ridge = eave + 5.0f * 1.35f;
    roof.tile = 3.0f;
    gables.tile = 5.0f;
    roof.gableRoof(x0, x1, z0, z1, eave, ridge, 0.6f, false, &gables);
    // Bell turret: a metal-clad lantern on the ridge with a needle spire and a vane.
    metal.tile = 1.5f;
    metal.box({-0.9f, ridge - 1.2f, -0.9f}, {0.9f, ridge + 2.4f, 0.9f});
    metal.cone({0, 0, 0}, 1.5f, ridge + 2.4f, ridge + 7.5f, 8, false, pi / 8);
    metal.disc({0, 0, 0}, 1.5f, ridge + 2.4f, 8, pi / 8);
    metal.box({-0.04f, ridge + 7.5f, -0.04f}, {0.04f, ridge + 8.6f, 0.04f});
    metal.box({-0.04f, ridge + 8.2f, -0.5f}, {0.04f, ridge + 8.5f, 0.5f});
    // Iron lantern brackets between the arcade arches.
    for (int i = 1; i < 4; ++i) {
        const float x = x0 + 0.45f + (x1 - x0 - 0.9f) * float(i) / 4.0f;
        metal.box({x - 0.05f, arcade - 0.6f, z0 - 0.6f}, {x + 0.05f, arcade - 0.5f, z0});
        metal.box({x - 0.15f, arcade - 1.1f, z0 - 0.7f}, {x + 0.15f, arcade - 0.6f, z0 - 0.4f});
    }
    return join({&floorM, &roofM, &metalM, &stoneM, &timberM, &windowM, &gableM});
}

MeshWriter building2()
{
    // Merchant's house, 8 × 9 m: a stone ground storey with a shop window, two timber storeys
    // each jettied out over the one below, gable to the street, a stone-slate roof.
    MeshWriter stepsM, stoneM, timberM, windowM;
    MeshBuilder steps(stepsM), stone(stoneM), timber(timberM), glass(windowM);
    const float x0 = -4, x1 = 4, z0 = -4.5f, z1 = 4.5f, ground = 3.4f, jetty = 0.4f, storey = 3.0f;
    steps.tile = 2.0f;
    for (int i = 0; i < 3; ++i)
        steps.box({-1.2f - 0.3f * float(i), 0, z0 - 1.2f + 0.4f * float(i)},
                  {1.2f + 0.3f * float(i), 0.18f * float(3 - i), z0});

    stone.tile = 2.5f;
    stone.box({x0, 0, z0}, {x1, ground, z1});
    float grow = 0;
    for (int s = 0; s < 2; ++s) {
        const float y0 = ground + storey * float(s), next = grow + jetty;
        soffit(timber, x0 - next, x1 + next, z1 + next, z0 - next, y0);
        timber.tile = storey;
        walls(timber, x0 - next, x1 + next, z0 - next, z1 + next, y0, y0 + storey);
        paneRow(glass, {x1 + next, 0, z0 - next}, {x0 - next, 0, z0 - next}, south, y0 + 0.9f, 3,
                1.1f, 1.6f);
        paneRow(glass, {x0 - next, 0, z0 - next}, {x0 - next, 0, z1 + next}, west, y0 + 0.9f, 2,
                1.0f, 1.5f);
        paneRow(glass, {x1 + next, 0, z1 + next}, {x1 + next, 0, z0 - next}, east, y0 + 0.9f, 2,
                1.0f, 1.5f);
        grow = next;
    }
    glass.tile = 1.0f;
    paneRow(glass, {x1, 0, z0}, {1.0f, 0, z0}, south, 0.8f, 1, 2.0f, 1.8f); // the shop window
    paneRow(glass, {-1.0f, 0, z0}, {x0, 0, z0}, south, 0.8f, 1, 2.0f, 1.8f);
    const float eave = ground + 2 * storey;
    const float ridge = eave + (x1 - x0 + 2 * grow) * 0.5f * 1.45f;
    stone.tile = 2.0f;
    timber.tile = storey;
    stone.gableRoof(x0 - grow, x1 + grow, z0 - grow, z1 + grow, eave, ridge, 0.5f, true, &timber);
    pane(glass, {0, 0, z0}, south, 1.2f, 2.2f, 3); // the door: the shuttered bay
    paneRow(glass, {x1, 0, z0 - grow}, {x0, 0, z0 - grow}, south, eave + 0.7f, 1, 1.0f,
            1.4f); // attic
    stone.tile = 2.5f;
    stone.box({1.6f, eave, 1.0f}, {2.4f, ridge + 0.8f, 1.8f}); // chimney
    return join({&stepsM, &stoneM, &timberM, &windowM});
}

MeshWriter building3()
{
    // Watch tower, 6 × 6 m, 30 m to the spire's tip: a stone shaft with slit windows, a timber
    // belfry jettied out at the top, a steep stone spire.
    MeshWriter stoneM, timberM, windowM;
    MeshBuilder stone(stoneM), timber(timberM), glass(windowM);
    const float h = 3.0f, shaft = 19.0f, belfry = 4.0f, out = 0.5f;
    stone.tile = 2.5f;
    stone.box({-h - 0.4f, 0, -h - 0.4f}, {h + 0.4f, 1.2f, h + 0.4f}); // batter at the foot
    stone.box({-h, 1.2f, -h}, {h, shaft, h});
    glass.tile = 1.0f;
    for (float y : {5.0f, 10.0f, 15.0f}) {
        paneRow(glass, {h, 0, -h}, {-h, 0, -h}, south, y, 1, 0.45f, 1.6f);
        paneRow(glass, {-h, 0, h}, {h, 0, h}, north, y, 1, 0.45f, 1.6f);
        paneRow(glass, {-h, 0, -h}, {-h, 0, h}, west, y, 1, 0.45f, 1.6f);
        paneRow(glass, {h, 0, h}, {h, 0, -h}, east, y, 1, 0.45f, 1.6f);
    }
    paneRow(glass, {1.0f, 0, -h}, {-1.0f, 0, -h}, south, 0.0f, 1, 1.4f, 2.4f); // the door

    const float b = h + out;
    timber.tile = belfry;
    soffit(timber, -b, b, b, -b, shaft);
    walls(timber, -b, b, -b, b, shaft, shaft + belfry);
    paneRow(glass, {b, 0, -b}, {-b, 0, -b}, south, shaft + 0.8f, 2, 1.2f, 2.4f);
    paneRow(glass, {-b, 0, b}, {b, 0, b}, north, shaft + 0.8f, 2, 1.2f, 2.4f);
    paneRow(glass, {-b, 0, -b}, {-b, 0, b}, west, shaft + 0.8f, 2, 1.2f, 2.4f);
    paneRow(glass, {b, 0, b}, {b, 0, -b}, east, shaft + 0.8f, 2, 1.2f, 2.4f);

    stone.tile = 2.0f;
    const float r = (b + 0.6f) * std::sqrt(2.0f);
    stone.cone({0, 0, 0}, r, shaft + belfry, shaft + belfry + 11.0f, 4, false, pi / 4);
    soffit(stone, -b - 0.6f, b + 0.6f, -b - 0.6f, b + 0.6f, shaft + belfry); // the spire's eaves
    return join({&stoneM, &timberM, &windowM});
}

MeshWriter voxelTower()
{
    return building3(); // tessellated by its table entry
}

MeshWriter building4()
{
    // Gatehouse, 10 × 8 m: two stone blocks with a vaulted passage between them along z, a
    // timber upper storey over the whole, a stone-slate roof with its ridge across the passage.
    MeshWriter floorM, stoneM, timberM, windowM;
    MeshBuilder floor(floorM), stone(stoneM), timber(timberM), glass(windowM);
    const float x0 = -5, x1 = 5, z0 = -4, z1 = 4, passage = 1.9f, ground = 5.0f, upper = 4.0f,
                jetty = 0.35f;
    floor.tile = 2.0f;
    floor.box({-passage, 0, z0 - 1.0f}, {passage, 0.1f, z1 + 1.0f});

    stone.tile = 2.5f;
    stone.box({x0, 0, z0}, {-passage, ground, z1});
    stone.box({passage, 0, z0}, {x1, ground, z1});
    // The lintel reaches into both blocks so its ends never share a plane with their faces.
    // Its underside is the passage ceiling: a closed box, so no face of another shares its edges.
    stone.box({-passage - 0.3f, 3.8f, z0}, {passage + 0.3f, ground, z1}, true);

    timber.tile = upper;
    const float jx0 = x0 - jetty, jx1 = x1 + jetty, jz0 = z0 - jetty, jz1 = z1 + jetty;
    soffit(timber, jx0, jx1, jz1, jz0, ground);
    walls(timber, jx0, jx1, jz0, jz1, ground, ground + upper);
    glass.tile = 1.0f;
    paneRow(glass, {jx1, 0, jz0}, {jx0, 0, jz0}, south, ground + 1.0f, 4, 1.1f, 1.7f);
    paneRow(glass, {jx0, 0, jz1}, {jx1, 0, jz1}, north, ground + 1.0f, 4, 1.1f, 1.7f);
    paneRow(glass, {x1, 0, z0}, {x0, 0, z0}, south, 1.2f, 2, 0.5f, 1.2f); // guard-room slits
    paneRow(glass, {x0, 0, z1}, {x1, 0, z1}, north, 1.2f, 2, 0.5f, 1.2f);

    const float eave = ground + upper;
    const float ridge = eave + (jz1 - jz0) * 0.5f * 1.3f;
    stone.tile = 2.0f;
    timber.tile = 4.0f;
    stone.gableRoof(jx0, jx1, jz0, jz1, eave, ridge, 0.5f, false, &timber);
    return join({&floorM, &stoneM, &timberM, &windowM});
}

} // namespace tools
