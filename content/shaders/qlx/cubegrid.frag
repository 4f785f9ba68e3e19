#version 330 core
// The metaballs' G-buffer material: liquid copper. With no uv on the surface, every map is read
// three times, projected along each axis of the grid's frame at "uvwScale" repeats a metre, and
// the three are blended by the normal, so no projection smears across a slope. The con006 set
// only breaks up the metal: its diffuse light and dark shade the copper, its specular map sets a
// high reflectance and gloss, and its normals, with the detail pair's, dent the surface a little
// (each projection's tilt turns the normal within that projection's plane, blended like the
// colours). "emissive" (the specular map) warms the bright streaks faintly, and a copper sheen
// at grazing angles stands in for the dusk the metal would mirror.
#include <include/effect_surface.glsl>

in vec3 gridPosition;
in vec3 gridNormal;
in vec3 viewPosition;

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bump;
uniform sampler2D emissive;
uniform sampler2D detail;
uniform sampler2D detailbump;
uniform vec2 detailParams;
uniform vec3 uvwScale;
uniform mat3 NormalMatrix;

layout(location = 0) out vec4 diffuseSpecular;
layout(location = 1) out vec4 normalDepth;

const vec3 copper = vec3(0.80, 0.30, 0.10);
// A liquid: the maps' relief only dents it, and their panel seams must not read as lines.
const float tiltGain = 0.1;
const float emissiveGain = 0.1;
const float sheenGain = 0.3;

// The con006 maps are a riveted sheet crossed by straps; the copper takes only the sheet between
// the straps, walked back and forth (mirrored at every repeat) so neither a strap nor a seam
// draws a line across the liquid.
vec2 sheet(vec2 uv)
{
    vec2 wave = abs(fract(uv * 0.5) * 2.0 - 1.0);
    return vec2(0.06) + wave * 0.36; // the same on both axes: nothing stretches
}

void main()
{
    // The gradient vanishes only where fields cancel exactly; any way up will do there.
    vec3 N = dot(gridNormal, gridNormal) > 1e-20 ? normalize(gridNormal) : vec3(0.0, 1.0, 0.0);
    vec3 w = pow(abs(N), vec3(4.0));
    w /= w.x + w.y + w.z;
    vec3 p = gridPosition * uvwScale;
    // Along x the (z, y) plane, along y (x, z), along z (x, y).
    vec2 planes[3] = vec2[3](p.zy, p.xz, p.xy);
    float strength = clamp(detailParams.y, 0.0, 1.0);

    float tone = 0.0, shine = 0.0, glow = 0.0, grain = 0.0;
    vec3 tilt = vec3(0.0);
    for (int k = 0; k < 3; ++k) {
        vec2 uv = sheet(planes[k]), detailUV = planes[k] * detailParams.x;
        tone += w[k] * dot(pow(texture(diffuse, uv).rgb, vec3(2.2)), vec3(0.3, 0.5, 0.2));
        shine += w[k] * texture(specular, uv).r;
        glow += w[k] * texture(emissive, uv).r;
        grain += w[k] * texture(detail, detailUV).r;
        vec3 t = detailedTilt(unpackDot3(texture(bump, uv)),
                              unpackDot3(texture(detailbump, detailUV)), strength);
        // u and v of the projection along the frame's axes.
        tilt += w[k] * (k == 0 ? vec3(0.0, t.y, t.x) : k == 1 ? vec3(t.x, 0.0, t.y)
                                                              : vec3(t.x, t.y, 0.0));
    }

    vec3 n = normalize(NormalMatrix * normalize(N + tiltGain * tilt));
    float facing = clamp(dot(n, normalize(-viewPosition)), 0.0, 1.0);
    float sheen = pow(1.0 - facing, 4.0);

    GSurface s;
    s.albedo = clamp(copper * (0.8 + 0.4 * tone) * detailAlbedoScale(grain, strength), 0.0, 1.0);
    s.specular = 0.3 + 0.25 * shine;
    s.normal = n;
    s.gloss = 0.75 + 0.2 * shine;
    diffuseSpecular = packDiffuseSpecular(s);
    normalDepth = packNormalDepthEmission(s, emissiveGain * glow + sheenGain * sheen);
}
