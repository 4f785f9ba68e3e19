#version 330 core
// Composite "post/blit_glow_ssao": the shared composite with this variant's switches.
#define BLIT_GLOW
#define BLIT_SSAO
#include <include/post/blit.glsl>
