// Each part's own blocks after its cache's preamble, as its readSceneBlocks reads them (raw
// floats, then envelopes). The cache fuzz target reads every input under each of them, and checks
// at start that each generated cache reads whole under its own.
#pragma once

#include <cstddef>

struct PartCacheBlocks {
    const char* scene; // the cache is data/<scene>.dat
    size_t floats;
    size_t envelopes;
};

inline constexpr PartCacheBlocks partCacheBlocks[] = {
    {"intro", 0, 0},       // Intro: none
    {"metascene", 5, 1},   // MetaScene: uvwScale, ball strength and radius; decay
    {"clockscene", 3, 5},  // ClockScene: uvwScale; voxel size and switch, three distortions
    {"roboylscene", 3, 4}, // ZidovaScene: extra; voxel size and switch, emission, distortion
    {"techscene", 3, 4},   // TechScene: extra; voxel size, voxel mode, two distortions
};
