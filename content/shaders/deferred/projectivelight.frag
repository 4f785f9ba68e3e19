#version 330 core
// Projective light: a spot light that casts a picture (proj_tex) through its cone.
#include <include/light_fragment.glsl>
#include <include/projective.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.z))
        discard;
    GSurface s = readGBuffer();
    vec3 L = normalize(lightPosition - P);
    vec3 filterColor = projectedColor(P) * coneFactor(L, lightExtra, lightParameters.x,
                                                      lightParameters.y);
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.z,
                                  lightColor * filterColor, 0.0), 0.0);
}
