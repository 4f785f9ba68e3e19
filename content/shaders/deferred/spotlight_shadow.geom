#include <include/light_geometry.glsl>
// The cone of light, within range.
vec4 lightBounds()
{
    return coneBounds(vertexIn[0].position, vertexIn[0].extra, vertexIn[0].parameters.x,
                      vertexIn[0].parameters.z);
}
