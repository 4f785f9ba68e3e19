// A 9-tap Gaussian along one axis, taken as 5 bilinear fetches (the filter does the pairing).
// step is one texel along the axis; each pass of a separable blur calls it once.
vec3 gaussian9(sampler2D tex, vec2 texcoord, vec2 step)
{
    const float offsets[3] = float[](0.0, 1.3846153846, 3.2307692308);
    const float weights[3] = float[](0.2270270270, 0.3162162162, 0.0702702703);
    vec3 sum = texture(tex, texcoord).rgb * weights[0];
    for (int i = 1; i < 3; ++i) {
        sum += texture(tex, texcoord + step * offsets[i]).rgb * weights[i];
        sum += texture(tex, texcoord - step * offsets[i]).rgb * weights[i];
    }
    return sum;
}
