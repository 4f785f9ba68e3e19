// Colour helpers shared by the post passes.
#ifndef POST_COLOR_GLSL
#define POST_COLOR_GLSL

float luminance(vec3 c)
{
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

// The "color" parameter of glow, radial blur and light streaks: the luminance of rgb is the
// threshold, alpha the gain. Thresholding luminance, not each channel, keeps a saturated but
// dim surface (the violet dusk floor) out of the bloom. (0, 0, 0, 1), what every pass after the
// first receives, passes colour through unchanged.
vec3 brightPass(vec3 c, vec4 color)
{
    float l = luminance(c);
    float kept = max(l - luminance(color.rgb), 0.0) / max(l, 1e-6);
    return c * kept * color.a;
}
#endif
