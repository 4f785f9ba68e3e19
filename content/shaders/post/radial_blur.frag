#version 330 core
// Light shafts: bright parts (threshold and gain in "color", first pass only) are smeared
// towards Origin (texture coordinates). RadialBlurParams: x where the smear starts along the
// way to the origin, y how far it reaches; two passes per iteration compound the length.
#include <include/post/color.glsl>

in vec2 uv;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec2 TexelSize;
uniform vec4 color;
uniform vec2 Origin;
uniform vec2 RadialBlurParams;

void main()
{
    const int taps = 16;
    vec2 towardOrigin = Origin - uv;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < taps; ++i) {
        float t = RadialBlurParams.x + RadialBlurParams.y * 0.2 * float(i) / float(taps);
        float weight = exp(-2.0 * float(i) / float(taps));
        sum += brightPass(texture(tex, uv + towardOrigin * t).rgb, color) * weight;
        total += weight;
    }
    fragColor = vec4(sum / total, 1.0);
}
