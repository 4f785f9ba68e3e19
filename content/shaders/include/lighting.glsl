// Lighting terms shared by the light programs. Normalised Blinn-Phong with Schlick's Fresnel on
// the G-buffer's F0: what the specular lobe reflects is taken from the diffuse part, so a
// surface never returns more than it receives. Light colour is radiance with pi folded in
// (a white light of intensity 1 on a white Lambert surface facing it gives 1).
#ifndef LIGHTING_GLSL
#define LIGHTING_GLSL
#include <include/gbuffer.glsl>

float specularPower(float gloss)
{
    return exp2(10.0 * gloss + 1.0); // 2 .. 2048
}

// N, V, L unit vectors in the same space; radiance reaching the surface.
vec3 shadeSurface(GSurface s, vec3 V, vec3 L, vec3 radiance, float wrap)
{
    vec3 N = s.normal;
    float NdotL = dot(N, L);
    float diffuseTerm = clamp((NdotL + wrap) / (1.0 + wrap), 0.0, 1.0);
    NdotL = max(NdotL, 0.0);
    // Light straight behind the surface from the eye leaves no half vector: no lobe then.
    vec3 halfway = L + V;
    vec3 H = halfway * inversesqrt(max(dot(halfway, halfway), 1e-12));
    float NdotH = clamp(dot(N, H), 0.0, 1.0);
    // Rounding can take a dot of unit vectors just past 1; pow of a negative base is undefined
    // (NaN on most drivers), and one NaN texel spreads through every blur after it.
    float LdotH = clamp(dot(L, H), 0.0, 1.0);
    float power = specularPower(s.gloss);
    float fresnel = s.specular + (1.0 - s.specular) * pow(1.0 - LdotH, 5.0);
    float lobe = (power + 8.0) / 8.0 * pow(NdotH, power);
    vec3 diffuse = s.albedo * (1.0 - fresnel) * diffuseTerm;
    return (diffuse + vec3(fresnel * lobe * NdotL)) * radiance;
}

// Inverse square, softened inside the first metre, windowed to reach exactly 0 at range.
float rangeAttenuation(float distance, float range)
{
    float ratio = distance / max(range, 1e-4);
    float window = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
    return window * window / (distance * distance + 1.0);
}

// Smooth edge between the outer and inner cone; spotDirection is where the light points.
float coneFactor(vec3 L, vec3 spotDirection, float cosOuter, float cosInner)
{
    float cosAngle = dot(-L, normalize(spotDirection));
    return smoothstep(cosOuter, max(cosInner, cosOuter + 1e-4), cosAngle);
}
#endif
