#version 330 core
// Composite "post/blit_dof": the shared composite with this variant's switches.
#define BLIT_DOF
#include <include/post/blit.glsl>
