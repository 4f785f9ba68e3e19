#include <include/voxel_vertex.glsl>
// The clock's cubes stand where their cells are.
vec3 placeCube(vec3 centre)
{
    return centre;
}
