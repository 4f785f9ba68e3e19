// The projected picture of a projective light: TextureMatrix takes a view-space position into
// the picture; nothing is cast behind the light (w <= 0).
#ifndef PROJECTIVE_GLSL
#define PROJECTIVE_GLSL
uniform sampler2D proj_tex;
uniform mat4 TextureMatrix;

vec3 projectedColor(vec3 viewPosition)
{
    vec4 coord = TextureMatrix * vec4(viewPosition, 1.0);
    if (coord.w <= 0.0)
        return vec3(0.0);
    return texture(proj_tex, coord.xy / coord.w).rgb;
}
#endif
