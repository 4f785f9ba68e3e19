#version 330 core
// One record per grid cell a triangle covers, on a grid of vsSize cells per unit: the triangle
// is rasterised along its dominant axis, a cell taken when the centre of its column lies inside
// the triangle's projection (edges shared by two triangles go to one of them, by a top-left
// rule) and placed at the depth of the triangle's plane there. A record is the cell's centre and
// its width. At most 256 records leave one triangle (the most one invocation may emit): the
// meshes are tessellated so no triangle covers more, and a larger one is cut off, never garbled;
// no triangle tests more than 4096 columns, so a huge or degenerate one cannot stall the GPU.
layout(triangles) in;
layout(points, max_vertices = 256) out;

in vec3 worldPosition[];

uniform float vsSize;
uniform vec3 vsCenter;

out vec4 voxel;

// Twice the signed area of (a, b, p); p is inside a counter-clockwise triangle where all three
// are positive. Always worked out from the edge's lower end, so that the two triangles sharing
// an edge (which walk it in opposite directions) get exactly opposite values at every cell:
// rounded any other way, a cell centre close to the edge could fall outside both, a hole.
float edgeFunction(vec2 a, vec2 b, vec2 p)
{
    bool flip = a.y > b.y || (a.y == b.y && a.x > b.x);
    vec2 lo = flip ? b : a, hi = flip ? a : b;
    float e = (hi.x - lo.x) * (p.y - lo.y) - (hi.y - lo.y) * (p.x - lo.x);
    return flip ? -e : e;
}

// Points exactly on an edge belong to the triangle when the edge is a top or a left one.
bool covers(float e, vec2 a, vec2 b)
{
    if (e != 0.0)
        return e > 0.0;
    vec2 d = b - a;
    return d.y < 0.0 || (d.y == 0.0 && d.x > 0.0);
}

void main()
{
    vec3 p0 = worldPosition[0] * vsSize, p1 = worldPosition[1] * vsSize,
         p2 = worldPosition[2] * vsSize;
    vec3 n = cross(p1 - p0, p2 - p0);
    vec3 an = abs(n);
    // The dominant axis becomes depth (z); the other two span the columns.
    ivec3 axes = an.x >= an.y && an.x >= an.z ? ivec3(1, 2, 0)
               : an.y >= an.z                 ? ivec3(2, 0, 1)
                                              : ivec3(0, 1, 2);
    vec3 q0 = vec3(p0[axes.x], p0[axes.y], p0[axes.z]);
    vec3 q1 = vec3(p1[axes.x], p1[axes.y], p1[axes.z]);
    vec3 q2 = vec3(p2[axes.x], p2[axes.y], p2[axes.z]);
    float area = edgeFunction(q0.xy, q1.xy, q2.xy);
    if (area == 0.0)
        return;
    if (area < 0.0) {
        vec3 t = q1;
        q1 = q2;
        q2 = t;
        area = -area;
    }
    vec2 lo = floor(min(q0.xy, min(q1.xy, q2.xy)));
    vec2 hi = ceil(max(q0.xy, max(q1.xy, q2.xy)));
    float cell = vsSize > 0.0 ? 1.0 / vsSize : 0.0;
    int emitted = 0, tested = 0;
    for (float y = lo.y; y < hi.y && emitted < 256 && tested < 4096; y += 1.0) {
        for (float x = lo.x; x < hi.x && emitted < 256 && tested < 4096; x += 1.0) {
            ++tested;
            vec2 c = vec2(x + 0.5, y + 0.5);
            float e0 = edgeFunction(q1.xy, q2.xy, c);
            float e1 = edgeFunction(q2.xy, q0.xy, c);
            float e2 = edgeFunction(q0.xy, q1.xy, c);
            if (!covers(e0, q1.xy, q2.xy) || !covers(e1, q2.xy, q0.xy) || !covers(e2, q0.xy, q1.xy))
                continue;
            float depth = (e0 * q0.z + e1 * q1.z + e2 * q2.z) / area;
            vec3 grid = vec3(0.0);
            grid[axes.x] = x;
            grid[axes.y] = y;
            grid[axes.z] = floor(depth);
            voxel = vec4(grid * cell + vsCenter, cell);
            EmitVertex();
            EndPrimitive();
            ++emitted;
        }
    }
}
