#version 330 core
// Linear light: a light along the segment from the light to its end point (lightExtra), lit
// from the segment's closest point and falling off to range (lightParameters.x) from it.
#include <include/light_fragment.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P))
        discard;
    vec3 segment = lightExtra - lightPosition;
    float t = clamp(dot(P - lightPosition, segment) / max(dot(segment, segment), 1e-6), 0.0, 1.0);
    vec3 closest = lightPosition + t * segment;
    if (!inReach(P, closest, lightParameters.x))
        discard;
    GSurface s = readGBuffer();
    fragColor = vec4(pointLightAt(s, P, closest, lightParameters.x, lightColor, 0.0), 0.0);
}
