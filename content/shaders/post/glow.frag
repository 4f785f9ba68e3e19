#version 330 core
// One axis of the glow: the first pass of a frame keeps only light above the threshold of
// "color" (gain in alpha) before blurring; later passes blur what is left, so bright light
// blooms into its surroundings when the composite adds it back.
#include <include/post/color.glsl>

in vec2 uv;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec2 TexelSize;
uniform vec4 color;

void main()
{
    // Wide taps (every other texel): the glow targets are small and the bloom should spread.
    const float weights[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
    vec3 sum = brightPass(texture(tex, uv).rgb, color) * weights[0];
    for (int i = 1; i < 5; ++i) {
        vec2 offset = TexelSize * 2.0 * float(i);
        sum += brightPass(texture(tex, uv + offset).rgb, color) * weights[i];
        sum += brightPass(texture(tex, uv - offset).rgb, color) * weights[i];
    }
    fragColor = vec4(sum, 1.0);
}
