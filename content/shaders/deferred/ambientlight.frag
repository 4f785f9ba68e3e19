#version 330 core
// Ambient light: the sky's colour from above fading to a darker bounce from below, by the
// world-space normal (the transpose of the view's rotation turns it back); diffuse only. It
// reaches every texel once, so it also adds what the materials let glow (include/gbuffer.glsl);
// a scene has one ambient light.
#include <include/light_fragment.glsl>

uniform mat3 ViewNormalMatrix;

void main()
{
    vec3 P;
    if (!readPosition(P))
        discard;
    vec2 uv = gl_FragCoord.xy * viewport;
    vec4 normalDepth = texture(normal_depth, uv);
    GSurface s = unpackGBuffer(texture(diffuse_specular, uv), normalDepth);
    vec3 worldNormal = transpose(ViewNormalMatrix) * s.normal;
    float sky = mix(0.35, 1.0, 0.5 + 0.5 * worldNormal.y);
    float emission = unpackEmission(normalDepth);
    fragColor = vec4(s.albedo * ((1.0 - s.specular) * lightColor * sky + emission), 0.0);
}
