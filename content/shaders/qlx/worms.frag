#version 330 core
// The worms' G-buffer material: wet, dark-green skin of rounded cells that glow bio-green from
// inside, brightest at the head. "diffuse", "specular" and "emissive" are the grey cell map
// (bright cells, dark creases) and "bump" its normals, wrapped once round the tube (u) and along
// it (v, 0 at the head, growing towards the tail). The glow leaves as albedo × emission on the
// normal's length (include/gbuffer.glsl), so the albedo carries the green.
#include <include/effect_surface.glsl>

in vec3 viewPosition;
in vec3 viewNormal;
in vec2 uv;

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bump;
uniform sampler2D emissive;
uniform sampler2D detail;
uniform sampler2D detailbump;
uniform vec2 detailParams;

layout(location = 0) out vec4 diffuseSpecular;
layout(location = 1) out vec4 normalDepth;

const vec3 skin = vec3(0.05, 0.16, 0.07);
const vec3 bioGreen = vec3(0.16, 0.85, 0.30);
const float glowGain = 4.0;

void main()
{
    vec2 detailUV = uv * detailParams.x;
    float strength = clamp(detailParams.y, 0.0, 1.0);

    float cells = texture(diffuse, uv).r;
    vec3 albedo = mix(skin, bioGreen, smoothstep(0.3, 0.7, cells));
    albedo *= detailAlbedoScale(texture(detail, detailUV).r, strength);

    vec3 tilt = detailedTilt(unpackDot3(texture(bump, uv)), unpackDot3(texture(detailbump, detailUV)),
                             strength);
    float wet = texture(specular, uv).r;

    // Cell interiors glow, creases less; the glow fades from the head down the body. Seen from
    // afar the cells blur to their mean, which must still glow: a worm is often thinner than a
    // pixel.
    float inside = mix(0.3, 1.0, smoothstep(0.3, 0.7, texture(emissive, uv).r));
    float headward = mix(1.0, 0.35, clamp(uv.y * 0.25, 0.0, 1.0));

    GSurface s;
    s.albedo = clamp(albedo, 0.0, 1.0);
    s.specular = 0.03 + 0.06 * wet;
    s.normal = perturbedNormal(normalize(viewNormal), viewPosition, uv, tilt);
    s.gloss = 0.55 + 0.3 * wet;
    diffuseSpecular = packDiffuseSpecular(s);
    normalDepth = packNormalDepthEmission(s, glowGain * inside * headward);
}
