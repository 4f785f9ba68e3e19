#version 330 core
// Shadowed spot light: the spot light's terms, darkened where the light's shadow map sees
// something nearer.
#include <include/light_fragment.glsl>
#include <include/shadow.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.z))
        discard;
    GSurface s = readGBuffer();
    vec3 L = normalize(lightPosition - P);
    float cone = coneFactor(L, lightExtra, lightParameters.x, lightParameters.y) * shadowFactor(P);
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.z, lightColor * cone, 0.0),
                     0.0);
}
