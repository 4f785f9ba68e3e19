// The particle programs' geometry stage (qlx/particle, qlx/cparticle): their vertex stages
// hand it a view-space centre, a radius (0: not alive) and a colour.
#ifndef PARTICLE_SPRITE_GEOM_GLSL
#define PARTICLE_SPRITE_GEOM_GLSL
// A live particle becomes a square facing the camera. A sprite smaller than a pixel would
// flicker as it crosses pixel centres: it is drawn one pixel wide with its light spread over
// that area instead.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in Particle {
    vec3 centre;
    float radius;
    vec3 colour;
} particle[];

out vec2 spriteUV;
flat out vec3 spriteColour;
flat out float spriteZ;
flat out float spriteRadius;

uniform mat4 ProjectionMatrix;
uniform vec2 viewport;

const float minimumPixels = 1.0; // radius

void main()
{
    vec3 centre = particle[0].centre;
    float radius = particle[0].radius;
    vec3 colour = particle[0].colour;
    if (radius <= 0.0 || all(lessThanEqual(colour, vec3(0.0))) || centre.z > -radius)
        return; // dead, dark, or reaching behind the eye
    float pixels = radius * ProjectionMatrix[1][1] / -centre.z * 0.5 / viewport.y;
    if (pixels < minimumPixels) {
        colour *= (pixels / minimumPixels) * (pixels / minimumPixels);
        radius *= minimumPixels / pixels;
    }
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2((i & 1) != 0 ? 1.0 : -1.0, (i & 2) != 0 ? 1.0 : -1.0);
        spriteUV = corner * 0.5 + 0.5;
        spriteColour = colour;
        spriteZ = centre.z;
        spriteRadius = radius;
        gl_Position = ProjectionMatrix * vec4(centre + vec3(corner * radius, 0.0), 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
#endif
