#version 330 core
// The town's G-buffer material: textured, normal-mapped stone, plaster, timber, tiles and glass.
// Placements are rigid (rotation and translation), so the normal matrix turns tangents too.
in vec3 POSITION;
in vec3 NORMAL;
in vec4 TANGENT;   // xyz along +u, w the handedness of the bitangent (+v)
in vec2 TEXCOORD;  // metres over the texture's repeat, continuous across neighbouring faces

out vec2 uv;
out vec3 viewNormal;
out vec3 viewTangent;
out float handedness;

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

void main()
{
    uv = TEXCOORD;
    viewNormal = NormalMatrix * NORMAL;
    viewTangent = NormalMatrix * TANGENT.xyz;
    handedness = TANGENT.w < 0.0 ? -1.0 : 1.0;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
