// Colour helpers shared by the post passes.

float luminance(vec3 c)
{
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

// The "color" parameter of glow, radial blur and light streaks: rgb is a per-channel threshold,
// alpha the gain. (0, 0, 0, 1), what every pass after the first receives, passes colour through.
vec3 brightPass(vec3 c, vec4 color)
{
    return max(c - color.rgb, vec3(0.0)) * color.a;
}
