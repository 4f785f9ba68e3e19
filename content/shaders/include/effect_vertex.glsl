#version 330 core
// The vertex stage of the effect meshes (32-byte vertices: position, normal, uv): view-space
// position and normal for the G-buffer surface. displacedPosition(), given by each program,
// may move a vertex (in model space) before it is transformed.
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewPosition;
out vec3 viewNormal;
out vec2 uv;

uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

vec3 displacedPosition(vec3 position, vec3 normal, vec2 texcoord);

void main()
{
    vec3 p = displacedPosition(POSITION, NORMAL, TEXCOORD);
    uv = TEXCOORD;
    viewNormal = NormalMatrix * NORMAL;
    viewPosition = (ModelViewMatrix * vec4(p, 1.0)).xyz;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
