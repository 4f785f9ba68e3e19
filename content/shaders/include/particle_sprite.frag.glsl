// The particle programs' fragment stage (qlx/particle, qlx/cparticle).
#ifndef PARTICLE_SPRITE_FRAG_GLSL
#define PARTICLE_SPRITE_FRAG_GLSL
// The glow sprite ("particle", grey) in the particle's colour, added onto the lit image and
// faded out where the scene stands in front of the particle.
#include <include/scene_depth.glsl>

in vec2 spriteUV;
flat in vec3 spriteColour;
flat in float spriteZ;
flat in float spriteRadius;

uniform sampler2D particle;

out vec4 fragColor;

void main()
{
    float glow = texture(particle, spriteUV).r;
    float visible = inFrontOfScene(spriteZ, spriteRadius);
    fragColor = vec4(spriteColour * (glow * visible), 0.0);
}
#endif
