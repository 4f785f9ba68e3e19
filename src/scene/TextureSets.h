// Texture sets: a surface material's three textures named after one set T -- "T-diff" (colour),
// "T-spec" (specular intensity) and "T-dot3" (tangent-space normal map) -- and the set of every
// sub-mesh of the town's meshes. One table for the town the parts build (parts/Town.h), the
// meshes the content tool writes (one draw range per set, in this order) and the images the
// texture tool synthesises.
#pragma once

#include <string>
#include <vector>

namespace textureSet {
std::string diffuse(const std::string& set);  // T-diff
std::string specular(const std::string& set); // T-spec
std::string bump(const std::string& set);     // T-dot3
} // namespace textureSet

// The texture set of every sub-mesh of a town mesh ("scene", "building1".."building4"), in
// sub-mesh order; empty for other names.
const std::vector<std::string>& townTextureSets(const std::string& meshName);
