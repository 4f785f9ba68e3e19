#version 330 core
// Light particles: a glow sprite at every point and cube light, a view-space square of half
// size radiusScale spanned by XAxis and YAxis (the screen's axes in view space).
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in LightVertex {
    vec3 position;
    vec3 parameters;
    vec3 color;
    vec3 extra;
} vertexIn[];

out vec2 spriteCoord;
flat out vec3 spriteColor;
out vec3 spritePosition;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;
uniform float radiusScale;

void main()
{
    if (all(lessThanEqual(vertexIn[0].color, vec3(0.0))))
        return;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2(i & 1, i >> 1);
        vec2 offset = (corner * 2.0 - 1.0) * radiusScale;
        spritePosition = vertexIn[0].position + offset.x * XAxis + offset.y * YAxis;
        spriteCoord = corner;
        spriteColor = vertexIn[0].color;
        gl_Position = ProjectionMatrix * vec4(spritePosition, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
