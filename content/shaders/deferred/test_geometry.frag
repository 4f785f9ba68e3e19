#version 330 core
// A plain G-buffer writer for test geometry: one colour, specular reflectance and gloss per
// material, packed as every light program unpacks them.
#include <include/gbuffer.glsl>

in vec3 viewNormal;

uniform vec3 diffuseColor;
uniform float specular;
uniform float gloss;

layout(location = 0) out vec4 diffuseSpecular;
layout(location = 1) out vec4 normalDepth;

void main()
{
    GSurface s;
    s.albedo = diffuseColor;
    s.specular = specular;
    s.normal = viewNormal;
    s.gloss = gloss;
    diffuseSpecular = packDiffuseSpecular(s);
    normalDepth = packNormalDepth(s);
}
