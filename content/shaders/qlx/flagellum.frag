#version 330 core
// The tentacles' G-buffer material: pale, glossy ribbons whose edges and tips glow, turning
// from white at the body to magenta at the tip (uv: u 0 and 1 on the two edges, v 0 at the
// head growing towards the tip). "emissive" sets how much glows at all; the robot scenes bind
// "white" colour and shine, "gray" glow and the flat "default-dot3".
#include <include/effect_surface.glsl>

in vec3 ribbonPosition;
in vec3 ribbonNormal;
in vec2 ribbonUV;

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D emissive;
uniform sampler2D bump;

layout(location = 0) out vec4 diffuseSpecular;
layout(location = 1) out vec4 normalDepth;

const vec3 pale = vec3(0.78, 0.76, 0.84);
const vec3 magenta = vec3(0.9, 0.22, 0.75);
const float glowGain = 4.0;

void main()
{
    if (!gl_FrontFacing)
        discard; // the other copy of this triangle (flagellum.geom) faces the camera
    float tip = smoothstep(0.2, 1.0, ribbonUV.y);
    vec3 albedo = texture(diffuse, ribbonUV).rgb * mix(pale, magenta, tip);
    float shine = texture(specular, ribbonUV).r;
    float edge = pow(abs(2.0 * ribbonUV.x - 1.0), 6.0);
    float glow = glowGain * texture(emissive, ribbonUV).r * (0.15 + 0.85 * edge) * (0.3 + 0.7 * tip);

    GSurface s;
    s.albedo = clamp(albedo, 0.0, 1.0);
    s.specular = 0.04 + 0.12 * shine;
    s.normal = perturbedNormal(normalize(ribbonNormal), ribbonPosition, ribbonUV,
                               unpackDot3(texture(bump, ribbonUV)));
    s.gloss = 0.45 + 0.4 * shine;
    diffuseSpecular = packDiffuseSpecular(s);
    normalDepth = packNormalDepthEmission(s, glow);
}
