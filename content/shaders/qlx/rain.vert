#version 330 core
// A rain record from its buffer, handed whole to the geometry stage, which turns it into a
// cluster of drops: each starts at the record's position (48 up) plus its own offset, falls along
// the record's velocity (down, with a little drift) at the record's speed, and wraps back to the
// top each time it has fallen the whole height, for as long as the record lives. Sizes are
// centimetres. The attributes are the record's fields (ParticleRecord), three to each.
in vec3 POSITION; // position: where the cluster starts, at the top
in vec3 NORMAL;   // velocity: direction of fall per unit of height, (drift x, -1, drift z)
in vec3 COLOR;    // phase (height already fallen at birth), speed (per beat), spare (0)
in vec3 TANGENT;  // size, birth, death (times in beats)

out Record {
    vec3 top;
    vec3 fall;
    float phase;
    float speed;
    float size;
    float age;   // beats since birth; negative before it
    float alive;
} record;

uniform float time;

void main()
{
    record.top = POSITION;
    record.fall = NORMAL;
    record.phase = COLOR.x;
    record.speed = COLOR.y;
    record.size = TANGENT.x;
    record.age = time - TANGENT.y;
    record.alive = (time >= TANGENT.y && time <= TANGENT.z) ? 1.0 : 0.0;
    gl_Position = vec4(POSITION, 1.0);
}
