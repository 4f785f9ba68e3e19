#version 330 core
// The robot's trail sparks. A trail record stays where its emitter left it; every frame the
// CPU grows its size (centimetres, 32 at birth, +16 a second) and drains its life (1 at birth,
// −8 a second), and never clears it. A spark shows for its first `shown` seconds: its age picks
// the column of "stars_color_lut" (white-hot, magenta, violet ember; one of 16 variants by
// record) and of "decaylut" (the brightness falling away); each spark flickers with the beat
// time. A record never written ages from
// zero size and zero life, so size − 2·(1 − life) is 32 for a spark and −2 for an empty record.
in vec3 POSITION; // where the emitter was
in vec3 TANGENT;  // size, life, 0

out Particle {
    vec3 centre;  // view space
    float radius; // 0: not alive
    vec3 colour;
} particle;

uniform mat4 ModelViewMatrix;
uniform float time;
uniform sampler2D stars_color_lut;
uniform sampler2D decaylut;

const float shown = 1.5;      // seconds
const float brightness = 2.2;
const float twinkle = 0.2;    // of the brightness, flickering per spark

void main()
{
    float size = TANGENT.x, life = TANGENT.y;
    float age = (1.0 - life) / 8.0; // seconds since the emitter wrote it
    bool spark = size - 2.0 * (1.0 - life) > 16.0;
    float x = clamp(age / shown, 0.0, 0.999);
    bool alive = spark && age >= 0.0 && age < shown;

    float variant = (float((gl_VertexID * 7) % 16) + 0.5) / 16.0;
    vec4 tint = texture(stars_color_lut, vec2(x, variant));
    float decay = texture(decaylut, vec2(x, 1.0 - variant)).r;

    particle.centre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    particle.radius = alive ? size * 0.005 : 0.0;
    float flicker = 1.0 - twinkle * (0.5 + 0.5 * sin(time * 37.0 + float(gl_VertexID) * 1.7));
    particle.colour = alive ? brightness * flicker * tint.rgb * tint.a * (0.35 + 0.65 * decay)
                            : vec3(0.0);
    gl_Position = vec4(particle.centre, 1.0);
}
