// G-buffer packing, shared by every writer (materials) and reader (lights, SSAO, composites).
// "diffuse_specular" (rgba 8 bit): albedo rgb, specular reflectance at normal incidence (F0) a.
// "normal_depth" (rgba fp16): view-space unit normal xyz, glossiness w in 0..1. Cleared to
// (0, 0, 1, 1): a background texel faces the camera. Depth lives in "backbuffer_depth".
// Emission rides on the normal's length: a writer that glows scales the unit normal by
// 1 + emission, every reader normalises that away, and the ambient light (it reaches every
// texel, once) adds albedo × emission.
#ifndef GBUFFER_GLSL
#define GBUFFER_GLSL
struct GSurface {
    vec3 albedo;
    float specular;
    vec3 normal;
    float gloss;
};

vec4 packDiffuseSpecular(GSurface s)
{
    return vec4(s.albedo, s.specular);
}

vec4 packNormalDepth(GSurface s)
{
    return vec4(normalize(s.normal), s.gloss);
}

vec4 packNormalDepthEmission(GSurface s, float emission)
{
    return vec4(normalize(s.normal) * (1.0 + max(emission, 0.0)), s.gloss);
}

// fp16 rounding leaves a unit normal up to about 1e-3 off its length: below that nothing glows.
float unpackEmission(vec4 normalDepth)
{
    return max(length(normalDepth.xyz) - 1.002, 0.0);
}

GSurface unpackGBuffer(vec4 diffuseSpecular, vec4 normalDepth)
{
    GSurface s;
    s.albedo = diffuseSpecular.rgb;
    s.specular = diffuseSpecular.a;
    // fp16 rounding leaves the normal slightly off unit length.
    s.normal = normalize(normalDepth.xyz);
    s.gloss = normalDepth.w;
    return s;
}
#endif
