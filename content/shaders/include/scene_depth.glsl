// The forward overlay programs (particles, rain) are drawn after the lights with depth test and
// depth writes off: they hide behind the scene by reading its depth ("depth", the G-buffer's
// depth texture) and turning it back into view space with "projCoeffs" (include/position.glsl).
// "viewport" is 1 / the target's size.
#ifndef SCENE_DEPTH_GLSL
#define SCENE_DEPTH_GLSL
#include <include/position.glsl>

uniform sampler2D depth;
uniform vec2 viewport;
uniform float projCoeffs[5];

// View-space z of the scene under this fragment; the empty background lies at the far plane.
float sceneViewZ()
{
    vec2 screen = gl_FragCoord.xy * viewport;
    float d = texture(depth, screen).r;
    return viewPositionFromDepth(screen * 2.0 - 1.0, d, projCoeffs).z;
}

// How much of something at view-space z shows in front of the scene: 0 behind the surface,
// rising to 1 once it is `softness` in front, so a sprite that meets a wall fades instead of
// being cut in a hard line.
float inFrontOfScene(float viewZ, float softness)
{
    return clamp((viewZ - sceneViewZ()) / max(softness, 1e-4), 0.0, 1.0);
}
#endif
