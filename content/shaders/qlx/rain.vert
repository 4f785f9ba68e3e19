#version 330 core
// A rain drop from its record: it starts at its position (48 up) and falls along its velocity
// (down, with a little drift) at its own speed, wrapping back to the top each time it has
// fallen the whole height, for as long as it lives. Its phase staggers the drops over the
// height. Sizes are centimetres.
in vec3 POSITION; // where the drop starts, at the top
in vec3 NORMAL;   // direction of fall per unit of height: (drift x, -1, drift z)
in vec3 COLOR;    // phase (height already fallen at birth), speed (per beat), 0
in vec3 TANGENT;  // size, birth time, death time

out Drop {
    vec3 head;     // view space, the leading end
    vec3 tail;
    float width;   // world units
    float strength;
} drop;

uniform mat4 ModelViewMatrix;
uniform float time;

const float fallHeight = 48.0;

void main()
{
    float phase = COLOR.x, speed = COLOR.y;
    float size = TANGENT.x, birth = TANGENT.y, death = TANGENT.z;
    bool alive = time >= birth && time <= death;
    float fallen = mod(phase + speed * max(time - birth, 0.0), fallHeight);
    // A streak as long as the drop falls in about a thirtieth of a second, plus the drop.
    float streak = 0.15 + 0.08 * speed;

    vec3 head = POSITION + NORMAL * fallen;
    drop.head = (ModelViewMatrix * vec4(head, 1.0)).xyz;
    drop.tail = (ModelViewMatrix * vec4(head - NORMAL * streak, 1.0)).xyz;
    drop.width = size * 0.0004;
    // Fresh at the top after a wrap, a drop fades in over its first metres.
    drop.strength = alive ? smoothstep(0.0, 3.0, fallen) : 0.0;
    gl_Position = vec4(drop.head, 1.0);
}
