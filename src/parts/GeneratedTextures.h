// The textures the demo makes at start instead of loading: the grading ramp, random normals,
// two curl-velocity fields and the voxel volume the voxel effects render into. Filed in the
// texture registry under the names the scenes look up.
#pragma once

#include <string>

// False only when GL refuses a texture; a missing gradient file is not an error (grey ramp).
bool createGeneratedTextures(const std::string& dataDirectory);
