#include <include/light_geometry.glsl>
// The frustum lies inside the sphere of range.
vec4 lightBounds()
{
    return vec4(vertexIn[0].position, vertexIn[0].parameters.z);
}
