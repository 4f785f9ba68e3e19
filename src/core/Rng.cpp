// The shared generator and hash. Unsigned 32-bit arithmetic throughout: the wrap modulo 2^32 is
// the definition, not an overflow.
#include "core/Rng.h"

#include <cmath>
#include <cstring>

float Rng::next()
{
    state *= 16807u;
    const uint32_t bits = (state >> 9) | 0x40000000u;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value - 3.0f;
}

void Rng::skip(uint64_t steps)
{
    uint32_t factor = 16807u, multiplier = 1u;
    // Exponentiation by squaring: factor runs 16807, 16807², 16807⁴, … and each set bit of steps
    // multiplies its factor in; steps = 5 (binary 101) gives 16807 · 16807⁴ = 16807⁵.
    for (; steps; steps >>= 1, factor *= factor)
        if (steps & 1)
            multiplier *= factor;
    state *= multiplier;
}

float Rng::gaussian(float sigma)
{
    for (;;) {
        const float u = next();
        const float v = next();
        const float s = u * u + v * v;
        // s > 0 keeps log(0) away, and s ≤ 1 keeps log(s) ≤ 0, so the square root's argument is
        // never negative.
        if (s > 0.0f && s <= 1.0f)
            return u * sigma * std::sqrt(-2.0f * std::log(s) / s);
    }
}

uint32_t Rng::hash(uint32_t n)
{
    uint32_t d = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    d ^= (d << 6) | (d >> 26);
    d *= 0x9E3779B9u;
    return d + ((d >> 12) ^ (d << 5));
}

double Rng::hashUnit(uint32_t n)
{
    return hash(n) / 4294967296.0;
}

double Rng::hashSigned(uint32_t n)
{
    return 2.0 * hashUnit(n) - 1.0;
}
