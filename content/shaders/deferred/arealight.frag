#version 330 core
// Area light, seen as a point light with a wrapped diffuse term: its light reaches a little past
// the terminator, as a light with extent does, and its highlight is broader.
#include <include/light_fragment.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.x))
        discard;
    GSurface s = readGBuffer();
    s.gloss *= 0.75;
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.x, lightColor, 0.35), 0.0);
}
