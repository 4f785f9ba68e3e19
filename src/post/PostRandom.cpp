// The post-processing generator (see PostRandom.h): bit-pattern mapping, not a division, so
// the sequence matches the stored kernels and noise bit for bit.
#include "post/PostRandom.h"

#include <cstring>

float postRandomValue(uint32_t& state)
{
    state *= 16807u; // unsigned: wraps modulo 2^32 by definition
    const uint32_t bits = (state >> 9) | 0x40000000u;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value - 3.0f;
}
