#version 330 core
// A streak is the glow sprite ("particle") stretched from tail to head: bright along its middle,
// soft at both ends. Bluish white, added onto the lit image, hidden behind the scene.
#include <include/scene_depth.glsl>

in vec2 streakUV;
in float streakZ;
flat in float streakShade;

uniform sampler2D particle;

out vec4 fragColor;

const vec3 rainColour = vec3(0.55, 0.66, 0.9);
const float brightness = 0.9;

void main()
{
    float glow = texture(particle, streakUV).r;
    float visible = inFrontOfScene(streakZ, 0.1);
    fragColor = vec4(rainColour * (brightness * streakShade * glow * visible), 0.0);
}
