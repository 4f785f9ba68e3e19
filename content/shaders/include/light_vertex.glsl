#version 330 core
// The vertex stage of every light program: one light record (48 bytes) passes through to the
// geometry stage, which expands it to the screen area the light touches.
in vec3 POSITION;   // view-space position (directional: world-space direction)
in vec3 NORMAL;     // the kind's parameters
in vec3 COLOR;      // colour times intensity
in vec3 TEXCOORD;   // view-space direction or end point

out LightVertex {
    vec3 position;
    vec3 parameters;
    vec3 color;
    vec3 extra;
} vertexOut;

void main()
{
    vertexOut.position = POSITION;
    vertexOut.parameters = NORMAL;
    vertexOut.color = COLOR;
    vertexOut.extra = TEXCOORD;
    gl_Position = vec4(POSITION, 1.0);
}
