// The engine's 32-bit multiplicative generator as post-processing uses it: the state steps by
// x 16807 (mod 2^32) and each value is the float with bit pattern (state >> 9) | 0x40000000
// (a value in [2, 4)) minus 3, so values lie in [-1, 1). Kept here because no shared Rng
// exists yet; the blit noise and the SSAO kernel must both follow this exact sequence.
#pragma once

#include <cstdint>

float postRandomValue(uint32_t& state);
