#include <include/effect_vertex.glsl>
// The clock's tubes wobble: a swell runs along each tube once a beat, pushing the wall out along
// its normal. "uvwScale".z sets how many swells fit in one unit of v (the length along the path
// in the extrusion's v tiling); the height is sized for the clock's tubes of some 7 cm radius.
uniform float time;
uniform vec3 uvwScale;

const float swellHeight = 0.012;

float swell(float v)
{
    return 0.5 + 0.5 * sin(6.2831853 * (v * uvwScale.z - time));
}

vec3 displacedPosition(vec3 position, vec3 normal, vec2 texcoord)
{
    return position + normal * (swellHeight * swell(texcoord.y));
}
