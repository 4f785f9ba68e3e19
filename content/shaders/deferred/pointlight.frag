#version 330 core
// Point light: inverse-square falloff windowed to its range (lightParameters.x).
#include <include/light_fragment.glsl>

void main()
{
    GSurface s;
    vec3 P;
    if (!readSurface(s, P))
        discard;
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.x, lightColor, 0.0), 0.0);
}
