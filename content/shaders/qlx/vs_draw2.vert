#include <include/voxel_vertex.glsl>
// The robot's and the tech scene's cubes are blown away from "distortPos": pushed along the line
// from it by "distortAmount", most near it, fading with distance (half at one unit).
uniform vec3 distortPos;
uniform float distortAmount;

vec3 placeCube(vec3 centre)
{
    vec3 away = centre - distortPos;
    float distance = length(away);
    if (distance <= 0.0)
        return centre;
    return centre + away / distance * (distortAmount / (1.0 + distance));
}
