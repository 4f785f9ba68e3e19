// G-buffer surfaces of the meshes the effects rebuild every frame (worm tubes, clock tubes,
// tentacle ribbons). Their vertices carry position, normal and uv only, so a normal map is
// turned into view space with a tangent frame made from the screen derivatives of the view
// position and the uv; where the uv does not change across a pixel there is no frame and the
// interpolated normal stays.
// Detail maps follow the town's convention: detailParams.x repeats of the detail textures per
// repeat of the base maps, detailParams.y strength 0 (off) .. 1; the grey detail map (mean 0.5)
// scales the albedo around 1 and its normal tilt is added to the base tilt.
#ifndef EFFECT_SURFACE_GLSL
#define EFFECT_SURFACE_GLSL
#include <include/gbuffer.glsl>

vec3 unpackDot3(vec4 texel)
{
    return texel.xyz * 2.0 - 1.0;
}

// Tangent-space normal of the base map with the detail map's tilt added.
vec3 detailedTilt(vec3 base, vec3 detailTilt, float strength)
{
    return normalize(vec3(base.xy + detailTilt.xy * strength, max(base.z, 1e-3)));
}

float detailAlbedoScale(float detailGrey, float strength)
{
    return mix(1.0, 2.0 * detailGrey, strength);
}

// A tangent-space normal (x along +u, y along +v) around the unit view normal N.
vec3 perturbedNormal(vec3 N, vec3 viewPosition, vec2 uv, vec3 tangentNormal)
{
    vec3 dpx = dFdx(viewPosition), dpy = dFdy(viewPosition);
    vec2 duvx = dFdx(uv), duvy = dFdy(uv);
    vec3 dpyPerp = cross(dpy, N), dpxPerp = cross(N, dpx);
    vec3 T = dpyPerp * duvx.x + dpxPerp * duvy.x;
    vec3 B = dpyPerp * duvx.y + dpxPerp * duvy.y;
    float size = max(dot(T, T), dot(B, B));
    if (size < 1e-24)
        return N;
    float scale = inversesqrt(size);
    return normalize(scale * (T * tangentNormal.x + B * tangentNormal.y) + N * tangentNormal.z);
}
#endif
