#version 330 core
// The vertex stage of the voxel cubes: one unit cube (centred on the origin) per instance,
// placed and sized by record gl_InstanceID of "instanceData" (a cell's centre and width, in
// world space: the cubes' node sits at the root). placeCube(), given by each program, may move
// a cube's centre. Cubes stay axis-aligned, so normals and tangents only turn with the view.
in vec3 POSITION;
in vec3 NORMAL;
in vec4 TANGENT;
in vec2 TEXCOORD;

out vec2 uv;
out vec3 viewNormal;
out vec3 viewTangent;
out float handedness;

uniform samplerBuffer instanceData;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

vec3 placeCube(vec3 centre);

void main()
{
    vec4 record = texelFetch(instanceData, gl_InstanceID);
    vec3 p = placeCube(record.xyz) + POSITION * record.w;
    uv = TEXCOORD;
    viewNormal = NormalMatrix * NORMAL;
    viewTangent = NormalMatrix * TANGENT.xyz;
    handedness = TANGENT.w < 0.0 ? -1.0 : 1.0;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
