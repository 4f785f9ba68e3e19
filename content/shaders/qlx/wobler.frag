#version 330 core
// The clock tubes' G-buffer material: the con006 set (board-marked concrete and steel bands)
// turned almost wholly to cyan steel, with the detail grain, and a cyan band of glow riding
// each swell of the wobble (wobler.vert) along the tube. "emissive" adds its own glow on top
// (the clock scene binds "black"). The texture scale across and along the tube is "uvwScale".xy.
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
uniform vec3 uvwScale;
uniform float time;

layout(location = 0) out vec4 diffuseSpecular;
layout(location = 1) out vec4 normalDepth;

const vec3 cyanSteel = vec3(0.1, 0.6, 0.78);
const float emissiveGain = 2.0;
const float bandGain = 4.0;

void main()
{
    vec2 baseUV = uv * uvwScale.xy;
    vec2 detailUV = baseUV * detailParams.x;
    float strength = clamp(detailParams.y, 0.0, 1.0);

    vec3 albedo = pow(texture(diffuse, baseUV).rgb, vec3(2.2));
    albedo = mix(albedo, cyanSteel * dot(albedo, vec3(0.3, 0.5, 0.2)) * 2.5, 0.85);
    albedo *= detailAlbedoScale(texture(detail, detailUV).r, strength);

    vec3 tilt = detailedTilt(unpackDot3(texture(bump, baseUV)),
                             unpackDot3(texture(detailbump, detailUV)), strength);
    float shine = texture(specular, baseUV).r;

    // The crest of each swell (as in wobler.vert) glows in a narrow band.
    float crest = 0.5 + 0.5 * sin(6.2831853 * (uv.y * uvwScale.z - time));
    float band = bandGain * pow(crest, 12.0);

    GSurface s;
    s.albedo = clamp(albedo, 0.0, 1.0);
    s.specular = 0.04 + 0.3 * shine * shine;
    s.normal = perturbedNormal(normalize(viewNormal), viewPosition, baseUV, tilt);
    s.gloss = 0.35 + 0.5 * shine;
    diffuseSpecular = packDiffuseSpecular(s);
    normalDepth = packNormalDepthEmission(s, emissiveGain * texture(emissive, baseUV).r + band);
}
