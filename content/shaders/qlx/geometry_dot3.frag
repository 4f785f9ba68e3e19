#version 330 core
// The town's G-buffer material. Colour maps are sRGB and light adds up linearly, so the albedo is
// decoded here. The specular map is one strength per texel (0 matte limestone .. 0.9 glass):
// it sets both the reflectance at normal incidence and the gloss. The detail pair adds grain
// that the base maps, a few metres a repeat, are too coarse for:
//   detailParams.x  repeats of the detail textures per repeat of the base maps (8: a detail
//                   tile of about 40 cm on a 3 m base repeat);
//   detailParams.y  strength, 0 (off) .. 1: how far the grey detail map (mean 0.5) scales
//                   the albedo (0.5 → ×1) and how much of its normal tilt is added.
// Emission ("emissive", grey: its red channel) is carried to the light pass on the normal's
// length (include/gbuffer.glsl); the town itself binds "black".
#include <include/effect_surface.glsl>

in vec2 uv;
in vec3 viewNormal;
in vec3 viewTangent;
in float handedness;

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bump;
uniform sampler2D emissive;
uniform sampler2D detail;
uniform sampler2D detailbump;
uniform vec2 detailParams;

layout(location = 0) out vec4 diffuseSpecular;
layout(location = 1) out vec4 normalDepth;

const float emissiveGain = 2.0;

void main()
{
    vec2 detailUV = uv * detailParams.x;
    float strength = clamp(detailParams.y, 0.0, 1.0);

    vec3 albedo = pow(texture(diffuse, uv).rgb, vec3(2.2));
    albedo *= detailAlbedoScale(texture(detail, detailUV).r, strength);

    // Tangent-space normals: the base map's tilt plus the detail's, then into view space along
    // the mesh's own tangent frame.
    vec3 n = detailedTilt(unpackDot3(texture(bump, uv)), unpackDot3(texture(detailbump, detailUV)),
                          strength);
    vec3 N = normalize(viewNormal);
    vec3 T = viewTangent - N * dot(N, viewTangent);
    T = dot(T, T) > 1e-10 ? normalize(T) : vec3(0.0);
    vec3 B = cross(N, T) * handedness;

    float strengthOfShine = texture(specular, uv).r;
    GSurface s;
    s.albedo = clamp(albedo, 0.0, 1.0);
    s.specular = 0.03 + 0.3 * strengthOfShine * strengthOfShine;
    s.normal = T * n.x + B * n.y + N * n.z;
    s.gloss = 0.3 + 0.55 * strengthOfShine;
    diffuseSpecular = packDiffuseSpecular(s);
    normalDepth = packNormalDepthEmission(s, emissiveGain * texture(emissive, uv).r);
}
