#version 330 core
// Point light: inverse-square falloff windowed to its range (lightParameters.x).
#include <include/light_fragment.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.x))
        discard;
    GSurface s = readGBuffer();
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.x, lightColor, 0.0), 0.0);
}
