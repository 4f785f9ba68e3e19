// The composite into the back buffer, built four ways by the defines of its stage files:
// BLIT_GLOW adds the glow-type result, BLIT_DOF blends towards the blurred image by circle of
// confusion, BLIT_SSAO takes its colour from the SSAO target itself. Then exposure, a soft
// shoulder, gamma, the grading cube ("color_lut"), the ramp ("color_grad") and film noise.
// With motion blur the "dof_buffer" holds the motion-blurred image and the same circle of
// confusion gates it: a part that wants motion blur everywhere sets a zero sharp half-depth and
// a tiny transition (DOFParams.y = 0, z just above 0).
#include <include/post/depth.glsl>
#include <include/post/color.glsl>

in vec2 uv;
out vec4 fragColor;

uniform sampler2D color_buffer;
uniform sampler2D depth_buffer;
uniform sampler2D glow_buffer;
uniform sampler2D dof_buffer;
uniform sampler2D ssao_buffer;
uniform sampler2D color_lut;
uniform sampler1D color_grad;
uniform sampler2D distort_lut;
uniform sampler2D noise_lut;

uniform float lut_fade;      // 0: fully graded, 1: the grading cube faded out
uniform vec3 distortParams;  // phase of the distortion field, its tiling, strength (uv units)
uniform vec2 gammaParams;    // exposure, gamma
uniform vec3 noiseParams;    // two random offsets per frame, grain strength
uniform vec2 invViewport;    // noise texels per pixel
uniform vec4 CameraRange;
uniform vec4 DOFParams;      // focus distance, sharp half-depth, full-blur distance, transition

// The grading cube is a 256 x 16 strip of 16 slices (blue), each 16 x 16 (red across, green
// up). Two bilinear taps on neighbouring slices give the trilinear lookup. Sampled at level 0:
// derivatives across colour edges would otherwise pick blurred mip levels that bleed slices.
vec3 gradeCube(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    float slice = c.b * 15.0;
    float s0 = floor(slice);
    float s1 = min(s0 + 1.0, 15.0);
    float v = (c.g * 15.0 + 0.5) / 16.0;
    float u = c.r * 15.0 + 0.5;
    vec3 a = textureLod(color_lut, vec2((s0 * 16.0 + u) / 256.0, v), 0.0).rgb;
    vec3 b = textureLod(color_lut, vec2((s1 * 16.0 + u) / 256.0, v), 0.0).rgb;
    return mix(a, b, slice - s0);
}

// Tints by the demo's ramp at the pixel's luminance, keeping that luminance.
vec3 gradeRamp(vec3 c)
{
    float l = luminance(c);
    vec3 tone = texture(color_grad, clamp(l, 0.0, 1.0)).rgb;
    tone *= l / max(luminance(tone), 1e-3);
    return mix(c, tone, 0.35);
}

// Linear below 0.8, then an exponential shoulder that never reaches 1: highlights roll off
// instead of clipping to flat white.
vec3 shoulder(vec3 c)
{
    vec3 over = max(c - 0.8, vec3(0.0));
    return min(c, vec3(0.8)) + 0.2 * (1.0 - exp(-over / 0.2));
}

void main()
{
    vec2 texcoord = uv;
    if (distortParams.z != 0.0) {
        vec2 field = texture(distort_lut, uv * max(distortParams.y, 1e-3) + distortParams.x).rg;
        texcoord += (field - 0.5) * 2.0 * distortParams.z;
    }

#ifdef BLIT_SSAO
    vec3 c = texture(ssao_buffer, texcoord).rgb;
#else
    vec3 c = texture(color_buffer, texcoord).rgb;
#endif

#ifdef BLIT_DOF
    float z = linearDepth(texture(depth_buffer, texcoord).r, CameraRange);
    float coc = clamp((abs(z - DOFParams.x) - DOFParams.y) / max(DOFParams.w, 1e-4), 0.0, 1.0);
    c = mix(c, texture(dof_buffer, texcoord).rgb, coc);
#endif

#ifdef BLIT_GLOW
    c += texture(glow_buffer, texcoord).rgb;
#endif

    c = shoulder(max(c, vec3(0.0)) * gammaParams.x);
    c = pow(c, vec3(1.0 / max(gammaParams.y, 1e-3)));
    c = mix(gradeCube(c), c, clamp(lut_fade, 0.0, 1.0));
    c = gradeRamp(c);

    float grain = texture(noise_lut, gl_FragCoord.xy * invViewport + noiseParams.xy).b - 0.5;
    c += grain * noiseParams.z;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
