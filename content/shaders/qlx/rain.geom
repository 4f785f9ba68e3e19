#version 330 core
// A drop becomes a thin streak from its tail to its head, drawn across in screen space so it
// keeps its width however it is turned. Thinner than a pixel and a half, it is drawn that wide
// and dimmed by as much, so distant rain neither flickers nor vanishes.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in Drop {
    vec3 head;
    vec3 tail;
    float width;
    float strength;
} drop[];

out vec2 streakUV;   // across 0..1, along 0 (tail) .. 1 (head)
out float streakZ;   // view space
flat out float streakShade;

uniform mat4 ProjectionMatrix;
uniform vec2 viewport;

const float minimumHalfWidth = 0.75; // pixels
const float nearest = 0.05;

void emitCorner(vec4 clip, vec2 offsetNdc, float z, vec2 uv, float shade)
{
    streakUV = uv;
    streakZ = z;
    streakShade = shade;
    gl_Position = vec4(clip.xy + offsetNdc * clip.w, clip.zw);
    EmitVertex();
}

void main()
{
    vec3 head = drop[0].head, tail = drop[0].tail;
    float shade = drop[0].strength;
    if (shade <= 0.0 || head.z > -nearest || tail.z > -nearest)
        return;
    vec4 h = ProjectionMatrix * vec4(head, 1.0);
    vec4 t = ProjectionMatrix * vec4(tail, 1.0);
    vec2 pixelsPerNdc = 0.5 / viewport;
    vec2 along = (h.xy / h.w - t.xy / t.w) * pixelsPerNdc;
    // Seen end on, the streak has no direction on screen: any side will do.
    vec2 side = dot(along, along) > 1e-8 ? normalize(vec2(-along.y, along.x)) : vec2(1.0, 0.0);
    float halfWidth = 0.5 * drop[0].width * ProjectionMatrix[1][1] / -head.z * pixelsPerNdc.y;
    if (halfWidth < minimumHalfWidth) {
        shade *= halfWidth / minimumHalfWidth;
        halfWidth = minimumHalfWidth;
    }
    vec2 offset = side * halfWidth / pixelsPerNdc;
    emitCorner(t, -offset, tail.z, vec2(0.0, 0.0), shade);
    emitCorner(t, offset, tail.z, vec2(1.0, 0.0), shade);
    emitCorner(h, -offset, head.z, vec2(0.0, 1.0), shade);
    emitCorner(h, offset, head.z, vec2(1.0, 1.0), shade);
    EndPrimitive();
}
