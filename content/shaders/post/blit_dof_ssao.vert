#version 330 core
// The full-screen quad of the post passes.
#include <include/post/fullscreen.glsl>
