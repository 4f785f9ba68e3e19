#include <include/light_vertex.glsl>
