#version 330 core
// A particle's whole life comes from its record and the scene time: it flies from its start
// position along its velocity, slowed by drag (so it travels at most |velocity| / drag), flares
// up at birth, cools from white to its tint and fades out by its death. The record's size is
// the sprite's diameter in centimetres; it also tells the two scenes apart: the intro's worm
// trails (24) glow bio-green, the clock's sparks (12) cyan. The attributes are the record's
// fields (ParticleRecord); COLOR (phase, speed, spare) is the rain's and goes unread here.
in vec3 POSITION; // position: where the particle starts
in vec3 NORMAL;   // velocity
in vec3 TANGENT;  // size, birth, death

out Particle {
    vec3 centre;  // view space
    float radius; // 0: not alive
    vec3 colour;
} particle;

uniform mat4 ModelViewMatrix;
uniform float time;

const float drag = 6.0;
const vec3 hot = vec3(1.0, 0.97, 0.9);
const vec3 bioGreen = vec3(0.25, 1.0, 0.4);
const vec3 cyan = vec3(0.2, 0.8, 1.0);
const float brightness = 2.5;

void main()
{
    float size = TANGENT.x, birth = TANGENT.y, death = TANGENT.z;
    float age = time - birth;
    float life = death - birth;
    bool alive = age >= 0.0 && age <= life && life > 0.0;
    float x = alive ? age / life : 1.0;

    vec3 position = POSITION + NORMAL * ((1.0 - exp(-drag * max(age, 0.0))) / drag);
    vec3 tint = mix(cyan, bioGreen, smoothstep(14.0, 22.0, size));
    float fade = smoothstep(0.0, 0.02, x) * (1.0 - x) * (1.0 - x);

    particle.centre = (ModelViewMatrix * vec4(position, 1.0)).xyz;
    particle.radius = alive ? size * 0.005 * (1.0 + 0.5 * x) : 0.0;
    particle.colour = brightness * fade * mix(hot, tint, smoothstep(0.0, 0.12, x));
    gl_Position = vec4(particle.centre, 1.0);
}
