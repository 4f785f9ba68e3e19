// The deferred renderer's view of a scene's lights, without GL: collecting them from the tree,
// the stable sort by kind that makes each kind one contiguous range, the ranges themselves, and
// the 48-byte vertex record each light becomes every frame.
#pragma once

#include "scene/Light.h"

#include <cstdint>
#include <vector>

enum : int32_t {
    LightKindCount = 8,
    LightRecordFloats = 12, // POSITION, NORMAL, COLOR, TEXCOORD: 3 floats each, 48 bytes
};

// Depth first (node, children, next sibling); every light, enabled or not.
std::vector<Light*> collectLights(Node* root);

// Stable: by full kind code ascending, then lights without shadows before lights with them.
// Stability keeps scene order within a kind, which the per-light draws rely on.
void sortLights(std::vector<Light*>& lights);

// kindStart[k]: index of the first light of kind k or above (the count when none), k = 0..8.
// firstShadowed[k]: offset from kindStart[k] of the first shadow caster of kind k, else -1.
void lightRanges(const std::vector<Light*>& lights, int32_t kindStart[LightKindCount + 1],
                 int32_t firstShadowed[LightKindCount]);

// One light's vertex record for the view matrix V (row-major, column vectors). A projective
// light's textureMatrix is recomputed on the way, since it depends on V as well.
void lightRecord(Light& light, const float* view, float record[LightRecordFloats]);
