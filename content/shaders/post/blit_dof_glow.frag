#version 330 core
// Composite "post/blit_dof_glow": the shared composite with this variant's switches.
#define BLIT_DOF
#define BLIT_GLOW
#include <include/post/blit.glsl>
