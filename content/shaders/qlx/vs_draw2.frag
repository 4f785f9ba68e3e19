#include <qlx/geometry_dot3.frag>
// The cubes are lit like any town surface, with the crate textures.
