#version 330 core
// The skyline backdrop: the ring of roofs and towers round the town, centred on the camera every
// frame and drawn after the lights. The ring is the mask, the "skyline" panorama the picture: it
// paints the dusk from below the horizon up to the zenith (roofs, towers, the glow, stars), so
// every vertex above the eye is swung up towards the zenith, keeping its azimuth and distance.
// The ring's front walls then cover the whole sky, and the fragment stage looks the picture up
// by direction, which no swing of the vertices can distort.
in vec3 POSITION; // the ring around its centre: the node only moves, it never turns

out vec3 direction;     // from the camera, in world axes
out float ringDistance; // how far out this part of the ring stands

uniform mat4 ModelViewProjectionMatrix;

const float liftedElevation = 1.5359; // 88 degrees: short of the zenith, where azimuth degenerates

void main()
{
    vec3 p = POSITION;
    ringDistance = length(p.xz);
    if (p.y > 0.0)
        p = vec3(p.x * cos(liftedElevation), ringDistance * sin(liftedElevation),
                 p.z * cos(liftedElevation));
    direction = p;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
