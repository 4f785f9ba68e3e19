#version 330 core
// Spot light: a point light inside a cone (cos outer, cos inner in lightParameters.xy, range in
// .z) pointing along lightExtra.
#include <include/light_fragment.glsl>

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.z))
        discard;
    GSurface s = readGBuffer();
    vec3 L = normalize(lightPosition - P);
    float cone = coneFactor(L, lightExtra, lightParameters.x, lightParameters.y);
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.z, lightColor * cone, 0.0),
                     0.0);
}
