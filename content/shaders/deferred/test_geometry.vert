#version 330 core
// A plain G-buffer writer for test geometry: positions and normals, no textures.
in vec3 POSITION;
in vec3 NORMAL;

out vec3 viewNormal;

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

void main()
{
    viewNormal = NormalMatrix * NORMAL;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
