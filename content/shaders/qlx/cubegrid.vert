#version 330 core
// The metaballs' surface as the cube grid polygonises it: positions in the grid's frame (its
// node stands at the grid's centre, never turned) and the field's gradient, not normalised,
// pointing out of the blob. No uv: the fragment stage maps its textures by position.
in vec3 POSITION;
in vec3 NORMAL;

out vec3 gridPosition; // the grid's frame: the copper's pattern travels with the blob
out vec3 gridNormal;
out vec3 viewPosition;

uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;

void main()
{
    gridPosition = POSITION;
    gridNormal = NORMAL;
    viewPosition = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
