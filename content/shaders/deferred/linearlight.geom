#include <include/light_geometry.glsl>
// The segment's midpoint, out to range beyond either end.
vec4 lightBounds()
{
    return vec4(0.5 * (vertexIn[0].position + vertexIn[0].extra), 0.5 * length(vertexIn[0].extra - vertexIn[0].position) + vertexIn[0].parameters.x);
}
