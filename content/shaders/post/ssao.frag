#version 330 core
// Screen-space ambient occlusion: 16 kernel offsets around each pixel, rotated per pixel by the
// "rotate" texture, look for geometry rising above the surface's tangent plane within "radius"
// (view units). The lit colour is darkened by what was found; sky pixels pass unchanged.
#include <include/gbuffer.glsl>
#include <include/position.glsl>
#include <include/post/depth.glsl>

in vec2 uv;
out vec4 fragColor;

uniform sampler2D depth_buffer;
uniform sampler2D normal_depth;
uniform sampler2D color_buffer;
uniform sampler2D rotate;

uniform vec2 TexelSize;
uniform vec4 CameraRange;
uniform vec2 InvViewport;
uniform vec2 ScreenSize;
uniform float radius;
uniform float attBias;
uniform float attScale;
uniform float attPower;
uniform float giScale;
uniform float depthScale;
uniform float projCoeffs[5];
uniform vec3 gi_samples[16];

// Snapped to the texel centre: the depth read there belongs to the centre, and pairing it with
// an off-centre coordinate tilts flat surfaces seen at grazing angles into speckled occluders.
vec3 positionAt(vec2 texcoord)
{
    vec2 centre = (floor(texcoord * ScreenSize) + 0.5) / ScreenSize;
    return viewPositionFromDepth(centre * 2.0 - 1.0, texture(depth_buffer, centre).r, projCoeffs);
}

void main()
{
    vec4 color = texture(color_buffer, uv);
    float d = texture(depth_buffer, uv).r;
    if (d >= 1.0 || !validDepthSetup(projCoeffs)) {
        fragColor = color;
        return;
    }
    vec3 p = positionAt(uv);

    vec3 n = unpackGBuffer(vec4(0.0), texture(normal_depth, uv)).normal;

    // The kernel spans 16 pixels; scale it so it covers "radius" in view space at this depth.
    float pixels = radius * ScreenSize.y * 0.5 / (max(abs(projCoeffs[1]), 1e-4) * max(-p.z, 1e-3));
    float spread = clamp(pixels, 2.0, 64.0) / 16.0 * depthScale;

    vec2 r = texture(rotate, gl_FragCoord.xy / 32.0).xy;
    r = dot(r, r) > 1e-4 ? normalize(r) : vec2(1.0, 0.0);
    mat2 turn = mat2(r.x, r.y, -r.y, r.x);

    float occlusion = 0.0;
    float weights = 0.0;
    for (int k = 0; k < 16; ++k) {
        vec2 offset = turn * gi_samples[k].xy * spread;
        vec3 q = positionAt(uv + offset);
        vec3 v = q - p;
        float dist = length(v);
        float facing = max(dot(n, v / max(dist, 1e-4)) - attBias, 0.0);
        // Falls off with distance in radii; far occluders (a wall behind an edge) count nothing.
        float attenuation = 1.0 / (1.0 + attScale * pow(dist / max(radius, 1e-4), attPower));
        attenuation *= 1.0 - smoothstep(2.0 * radius, 4.0 * radius, dist);
        float weight = max(gi_samples[k].z, 0.05);
        occlusion += facing * attenuation * weight;
        weights += weight;
    }
    float ao = clamp(1.0 - giScale * 2.0 * occlusion / weights, 0.0, 1.0);
    fragColor = vec4(color.rgb * ao, color.a);
}
