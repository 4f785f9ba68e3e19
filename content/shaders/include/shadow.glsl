// Shadow-map lookup for the shadowed light variants: ShadowMatrix takes a view-space position
// into the map's texture space (xy) and depth (z), both 0..1 after the divide. Compared by hand
// with four taps, so the map needs no comparison mode. Outside the map counts as lit.
#ifndef SHADOW_GLSL
#define SHADOW_GLSL
uniform sampler2D shadowmap;
uniform mat4 ShadowMatrix;

float shadowFactor(vec3 viewPosition)
{
    vec4 coord = ShadowMatrix * vec4(viewPosition, 1.0);
    if (coord.w <= 0.0)
        return 1.0;
    vec3 p = coord.xyz / coord.w;
    if (any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0))))
        return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(shadowmap, 0));
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 offset = (vec2(i & 1, i >> 1) - 0.5) * texel;
        lit += p.z - 0.002 <= texture(shadowmap, p.xy + offset).r ? 1.0 : 0.0;
    }
    return lit * 0.25;
}
#endif
