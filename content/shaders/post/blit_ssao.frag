#version 330 core
// Composite "post/blit_ssao": the shared composite with this variant's switches.
#define BLIT_SSAO
#include <include/post/blit.glsl>
