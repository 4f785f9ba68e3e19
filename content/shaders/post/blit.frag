#version 330 core
// Composite "post/blit": the shared composite with this variant's switches.
#include <include/post/blit.glsl>
