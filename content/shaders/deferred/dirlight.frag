#version 330 core
// Directional light: no falloff. Its direction arrives in world space; ViewNormalMatrix (the
// view's rotation) turns it into view space, where the G-buffer's normals are.
#include <include/light_fragment.glsl>

uniform mat3 ViewNormalMatrix;

void main()
{
    GSurface s;
    vec3 P;
    if (!readSurface(s, P))
        discard;
    vec3 L = -normalize(ViewNormalMatrix * lightPosition);
    fragColor = vec4(shadeSurface(s, normalize(-P), L, lightColor, 0.0), 0.0);
}
