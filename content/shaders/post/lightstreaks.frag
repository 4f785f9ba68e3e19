#version 330 core
// One direction of the star streaks: four taps along Direction whose spacing grows as 4^(B-1)
// texels with the pass number B, weighted by Weights; the engine draws two directions into the
// same target (the second added), and each pass lengthens the streaks of the last.
#include <include/post/color.glsl>

in vec2 uv;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec2 TexelSize;
uniform vec2 Direction;
uniform vec4 Weights;
uniform float B;
uniform vec4 color;

void main()
{
    vec2 step = Direction * TexelSize * pow(4.0, B - 1.0);
    vec3 sum = vec3(0.0);
    for (int s = 0; s < 4; ++s) {
        vec2 offset = step * float(s);
        // Both ways along the direction, so a streak crosses its light instead of trailing it.
        vec3 pair = brightPass(texture(tex, uv + offset).rgb, color)
                  + brightPass(texture(tex, uv - offset).rgb, color);
        sum += pair * 0.5 * Weights[s];
    }
    fragColor = vec4(sum, 1.0);
}
