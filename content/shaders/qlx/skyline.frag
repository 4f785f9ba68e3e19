#version 330 core
// The skyline backdrop, added into the light target with depth test off: it keeps behind the
// town by reading the scene's depth itself. Where the scene has a surface nearer than the ring
// it adds nothing; over the empty sky and the far ground beyond the ring it adds the panorama,
// decoded from sRGB to the linear light the composite expects.
#include <include/position.glsl>

in vec3 direction;
in float ringDistance;

uniform sampler2D skyline;
uniform sampler2D depth;
uniform vec2 viewport;       // 1 / target size
uniform float projCoeffs[5];

out vec4 fragColor;

const float pi = 3.14159265;
// The panorama: u once round from +z towards +x, v by elevation with the horizon on row 430 of
// 512 (counted from the top) and the zenith at the top row.
const float horizonV = 1.0 - 430.0 / 512.0;

void main()
{
    vec3 dir = normalize(direction);
    float turn = atan(dir.x, dir.z) / (2.0 * pi); // -0.5 .. 0.5, its seam behind (-z)
    float u = fract(turn);                        // 0 .. 1, its seam ahead (+z)
    float v = horizonV + (1.0 - horizonV) * asin(clamp(dir.y, -1.0, 1.0)) / (0.5 * pi);
    // Gradients from whichever u has no seam at this pixel: across the seam the jump of one
    // whole turn would pick the smallest mip level and draw a line.
    vec2 ux = vec2(dFdx(turn), dFdx(u)), uy = vec2(dFdy(turn), dFdy(u));
    float dudx = abs(ux.x) < abs(ux.y) ? ux.x : ux.y;
    float dudy = abs(uy.x) < abs(uy.y) ? uy.x : uy.y;
    vec3 picture = textureGrad(skyline, vec2(u, clamp(v, 0.0, 1.0)), vec2(dudx, dFdx(v)),
                               vec2(dudy, dFdy(v))).rgb;

    vec2 screen = gl_FragCoord.xy * viewport;
    float d = texture(depth, screen).r;
    if (d < 1.0 && length(viewPositionFromDepth(screen * 2.0 - 1.0, d, projCoeffs)) < ringDistance)
        discard;
    fragColor = vec4(pow(picture, vec3(2.2)), 0.0);
}
