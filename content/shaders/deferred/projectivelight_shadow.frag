#version 330 core
// Shadowed projective light: the projected picture, darkened by the light's shadow map.
#include <include/light_fragment.glsl>
#include <include/projective.glsl>
#include <include/shadow.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.z))
        discard;
    GSurface s = readGBuffer();
    vec3 L = normalize(lightPosition - P);
    vec3 filterColor = projectedColor(P) * shadowFactor(P) *
                       coneFactor(L, lightExtra, lightParameters.x, lightParameters.y);
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.z,
                                  lightColor * filterColor, 0.0), 0.0);
}
