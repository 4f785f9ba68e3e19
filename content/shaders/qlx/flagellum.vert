#include <include/effect_vertex.glsl>
// The ribbons' vertices are where the CPU put them.
vec3 displacedPosition(vec3 position, vec3 normal, vec2 texcoord)
{
    return position;
}
