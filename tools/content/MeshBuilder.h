// MeshBuilder: solid primitives (quads, boxes, gable roofs, prisms, cones) appended to a
// MeshWriter with flat or radial normals and texture coordinates in metres ÷ tile, projected on
// each face's own axes from the world origin, so neighbouring faces of one plane continue the
// pattern and a course of bricks has the same size on every wall. Front faces wind
// counter-clockwise; v grows upwards (the engine's images keep their bottom row at v = 0).
#pragma once

#include "MeshWriter.h"
#include "core/Vec3.h"


namespace tools {

// A unit vector along a, or straight up for a zero vector.
inline Vec3 normalised(Vec3 a)
{
    return normalise(a) ? a : Vec3{0, 1, 0};
}

struct UV {
    float u = 0, v = 0;
};

class MeshBuilder {
public:
    explicit MeshBuilder(MeshWriter& mesh) : mesh(mesh) {}

    // Starts the next draw range (the next texture set of the mesh's table).
    void range() { mesh.beginRange(); }

    // Metres per texture repeat for the faces that follow, and a shift of the pattern (in repeats)
    // so neighbouring houses do not show the same stain in the same place.
    float tile = 3.0f;
    UV offset;

    // A planar quad, corners counter-clockwise seen from the front. Texture coordinates: u along
    // the horizontal direction of the face (or along p0→p1 when the face is level), v up the
    // face.
    void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);
    void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, UV t0, UV t1, UV t2, UV t3);
    void triangle(Vec3 p0, Vec3 p1, Vec3 p2);
    void triangle(Vec3 p0, Vec3 p1, Vec3 p2, UV t0, UV t1, UV t2);
    // An axis-aligned box; bottom face only when asked (most boxes stand on something).
    void box(Vec3 low, Vec3 high, bool bottom = false);
    // A vertical wall from a to b (ground points), facing to the right of a→b seen from above.
    void wall(Vec3 a, Vec3 b, float y0, float y1);
    // A steep pitched roof over the rectangle [x0,x1]×[z0,z1] at eave height, ridge along x (or z
    // when alongZ), with an overhang on every side. The gable triangles go to gables (the
    // wall's range) only when a builder is given: they are usually plaster or stone, not tiles.
    void gableRoof(float x0, float x1, float z0, float z1, float eave, float ridge, float overhang,
                   bool alongZ, MeshBuilder* gables);
    // A vertical prism (sides ≥ 3) around centre, radial normals when smooth, with a top cap.
    // The first corner sits at angle phase from +z towards +x (π/4 puts a square's sides on
    // the axes).
    void prism(Vec3 centre, float radius, float y0, float y1, int sides, bool smooth,
               bool cap = true, float phase = 0);
    // A cone or pyramid from a ring at base height to the apex.
    void cone(Vec3 centre, float radius, float y0, float apex, int sides, bool smooth,
              float phase = 0);

    // A level polygon facing down: the underside of an overhanging roof.
    void disc(Vec3 centre, float radius, float y, int sides, float phase = 0);

    MeshWriter& mesh;

private:
    uint32_t vertex(Vec3 p, Vec3 n, UV t);
    UV project(Vec3 p, Vec3 uAxis, Vec3 vAxis) const;
};

} // namespace tools
