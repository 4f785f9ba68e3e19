#version 330 core
// One direction of the star streaks: four taps each way along Direction, spaced 3^(B-1) texels
// for pass number B (factor 3: each pass's taps land within the last pass's reach of +-3, so a
// streak stays continuous instead of dotted), weighted by Weights. The engine draws two
// directions into one target (the second added); each pass lengthens the streaks of the last.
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
    vec2 step = Direction * TexelSize * pow(3.0, B - 1.0);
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
