#version 330 core
// Each rain record is a cluster of drops spread over a few metres round its column, each with
// its own phase and a little more or less speed, so a few thousand records fill the streets.
// A drop becomes a thin streak from its tail to its head, drawn across in screen space so it
// keeps its width however it is turned. Thinner than a pixel and a half, it is drawn that wide
// and dimmed by as much, so distant rain neither flickers nor vanishes.
layout(points) in;
layout(triangle_strip, max_vertices = 48) out;

in Record {
    vec3 top;
    vec3 fall;
    float phase;
    float speed;
    float size;
    float age;
    float alive;
} record[];

out vec2 streakUV;   // across 0..1, along 0 (tail) .. 1 (head)
out float streakZ;   // view space
flat out float streakShade;

uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;
uniform vec2 viewport;

const int dropsPerRecord = 12;
const float clusterRadius = 3.0;  // metres, across the fall
const float fallHeight = 48.0;
const float minimumHalfWidth = 0.75; // pixels
const float nearest = 0.05;

// A fixed pseudo-random value in [0, 1) per drop and channel.
float scatter(int drop, int channel)
{
    uint n = uint(gl_PrimitiveIDIn) * 747796405u + uint(drop) * 2891336453u + uint(channel) * 1181783497u;
    n = (n ^ (n >> 16)) * 2246822519u;
    n = (n ^ (n >> 13)) * 3266489917u;
    n ^= n >> 16;
    return float(n >> 8) * (1.0 / 16777216.0);
}

void emitCorner(vec4 clip, vec2 offsetNdc, float z, vec2 uv, float shade)
{
    streakUV = uv;
    streakZ = z;
    streakShade = shade;
    gl_Position = vec4(clip.xy + offsetNdc * clip.w, clip.zw);
    EmitVertex();
}

void streak(vec3 head, vec3 tail, float width, float shade)
{
    if (shade <= 0.0 || head.z > -nearest || tail.z > -nearest)
        return;
    vec4 h = ProjectionMatrix * vec4(head, 1.0);
    vec4 t = ProjectionMatrix * vec4(tail, 1.0);
    vec2 pixelsPerNdc = 0.5 / viewport;
    vec2 along = (h.xy / h.w - t.xy / t.w) * pixelsPerNdc;
    // Seen end on, the streak has no direction on screen: any side will do.
    vec2 side = dot(along, along) > 1e-8 ? normalize(vec2(-along.y, along.x)) : vec2(1.0, 0.0);
    float halfWidth = 0.5 * width * ProjectionMatrix[1][1] / -head.z * pixelsPerNdc.y;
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

void main()
{
    if (record[0].alive <= 0.0)
        return;
    float age = max(record[0].age, 0.0);
    for (int k = 0; k < dropsPerRecord; ++k) {
        vec3 offset = vec3(scatter(k, 0) * 2.0 - 1.0, 0.0, scatter(k, 1) * 2.0 - 1.0) * clusterRadius;
        float speed = record[0].speed * (0.8 + 0.4 * scatter(k, 2));
        float fallen = mod(record[0].phase + scatter(k, 3) * fallHeight + speed * age, fallHeight);
        // A streak as long as the drop falls in about a thirtieth of a second, plus the drop.
        float streakLength = 0.15 + 0.08 * speed;
        vec3 head = record[0].top + offset + record[0].fall * fallen;
        vec3 tail = head - record[0].fall * streakLength;
        // Fresh at the top after a wrap, a drop fades in over its first metres.
        streak((ModelViewMatrix * vec4(head, 1.0)).xyz, (ModelViewMatrix * vec4(tail, 1.0)).xyz,
               record[0].size * 0.0004, smoothstep(0.0, 3.0, fallen));
    }
}
