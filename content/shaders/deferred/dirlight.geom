#include <include/light_geometry.glsl>
// Sunlight reaches every texel.
vec4 lightBounds()
{
    return vec4(0.0, 0.0, 0.0, -1.0);
}
