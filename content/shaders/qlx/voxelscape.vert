#version 330 core
// Source vertices into world space for the voxel capture: the capture draws with an identity
// model-view, so "WorldMatrix" alone places each source node.
in vec3 POSITION;

uniform mat4 WorldMatrix;

out vec3 worldPosition;

void main()
{
    worldPosition = (WorldMatrix * vec4(POSITION, 1.0)).xyz;
    gl_Position = vec4(worldPosition, 1.0);
}
