#version 330 core
// Cube light: a point light whose colour is filtered by a cube map in the light's own frame
// (TextureMatrix takes view space there).
#include <include/light_fragment.glsl>

uniform samplerCube cubemap;
uniform mat4 TextureMatrix;

void main()
{
    vec3 P;
    if (!readPosition(P) || !inReach(P, lightPosition, lightParameters.x))
        discard;
    GSurface s = readGBuffer();
    vec3 local = (TextureMatrix * vec4(P, 1.0)).xyz;
    vec3 filterColor = texture(cubemap, local).rgb;
    fragColor = vec4(pointLightAt(s, P, lightPosition, lightParameters.x, lightColor * filterColor,
                                  0.0), 0.0);
}
