#version 330 core
// Light particles: the sprite tinted with the light's colour, hidden where the scene is nearer
// than the sprite (the light pass draws without a depth test).
#include <include/position.glsl>

in vec2 spriteCoord;
flat in vec3 spriteColor;
in vec3 spritePosition;

uniform sampler2D particle;
uniform sampler2D depth;
uniform vec2 viewport;
uniform float projCoeffs[5];

out vec4 fragColor;

void main()
{
    vec2 uv = gl_FragCoord.xy * viewport;
    vec3 scene = viewPositionFromDepth(uv * 2.0 - 1.0, texture(depth, uv).r, projCoeffs);
    if (texture(depth, uv).r < 1.0 && scene.z > spritePosition.z)
        discard;
    fragColor = vec4(spriteColor * texture(particle, spriteCoord).r, 0.0);
}
