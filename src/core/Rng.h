// The engine's shared random sources. Rng is the 32-bit multiplicative generator (state × 16807
// mod 2^32) that effects, post noise and generated textures replay bit for bit; H is the seeded
// integer hash the curl-noise tables are built from. Stored content depends on both sequences:
// never change the arithmetic, only add draws on top.
#pragma once

#include <cstdint>

class Rng {
public:
    explicit Rng(uint32_t state = 1) : state(state) {}

    // Steps the state once; the top 23 bits become the mantissa of a float in [2, 4), minus 3:
    // a value in [−1, 1) on a grid of 2^-22 (−1 is reachable, +1 is not).
    float next();
    // Polar method: two steps per attempt (u from the first, v from the second), retried while
    // s = u² + v² is 0 or above 1; answers u·σ·sqrt(−2 ln s / s). v is thrown away on purpose.
    float gaussian(float sigma);
    // The state after `steps` more calls of next(), in O(log steps): 16807^steps mod 2^32.
    void skip(uint64_t steps);

    // The hash H over 32-bit unsigned arithmetic.
    static uint32_t hash(uint32_t n);
    // H(n)/2^32, exactly in [0, 1): kept in double, since a float could round up to 1.0.
    static double hashUnit(uint32_t n);
    // 2·hashUnit(n) − 1, in [−1, 1).
    static double hashSigned(uint32_t n);

    uint32_t state;
};
