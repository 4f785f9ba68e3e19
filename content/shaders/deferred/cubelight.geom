#include <include/light_geometry.glsl>
// The sphere of range around the light.
vec4 lightBounds()
{
    return vec4(vertexIn[0].position, vertexIn[0].parameters.x);
}
