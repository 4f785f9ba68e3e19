// The shared generator and hash against values worked out here without the engine's bit trick:
// the state with 64-bit integer arithmetic, the value as (state >> 9)/2^22 − 1, and the hash
// from literals computed separately. Also the ends of the value range and the Gaussian draw.
#include "core/Rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

uint32_t stepState(uint32_t state)
{
    return uint32_t((uint64_t(state) * 16807u) % 4294967296ull);
}

double valueOf(uint32_t state)
{
    return double(state >> 9) / 4194304.0 - 1.0;
}

// 16807 is odd, so it has an inverse modulo 2^32 (Newton's iteration doubles the good bits).
uint32_t inverseOf16807()
{
    uint32_t x = 16807u;
    for (int i = 0; i < 5; ++i)
        x *= 2u - 16807u * x;
    return x;
}

} // namespace

TEST(RngTest, FromStateOneFollowsTheMultiplicativeSequence)
{
    const struct { uint32_t state; double value; } firstDraws[] = {
        {16807u, -0.9999923706054688},
        {282475249u, -0.868462324142456},
        {1622647863u, -0.24439573287963867},
        {3095271137u, 0.4413478374481201},
        {1578110407u, -0.2651352882385254},
        {1878557649u, -0.1252286434173584},
    };
    Rng rng(1);
    for (const auto& draw : firstDraws) {
        const float value = rng.next();
        EXPECT_EQ(rng.state, draw.state);
        EXPECT_FLOAT_EQ(value, float(draw.value)) << "state " << draw.state;
    }

    Rng longRun(1);
    uint32_t state = 1;
    for (int i = 0; i < 100000; ++i) {
        state = stepState(state);
        const float value = longRun.next();
        ASSERT_EQ(longRun.state, state) << "draw " << i;
        ASSERT_EQ(double(value), valueOf(state)) << "draw " << i; // exact: 23 bits fit a float
    }
}

TEST(RngTest, ValuesSpanMinusOneUpToButExcludingOne)
{
    const uint32_t inverse = inverseOf16807();
    ASSERT_EQ(inverse * 16807u, 1u);
    const struct { const char* name; uint32_t nextState; double value; } cases[] = {
        {"lowest", 0u, -1.0},
        {"lowest but state not zero", 511u, -1.0},
        {"one grid step up", 512u, -1.0 + 1.0 / 4194304.0},
        {"middle", 0x80000000u, 0.0},
        {"highest", 0xFFFFFFFFu, 1.0 - 1.0 / 4194304.0},
    };
    for (const auto& c : cases) {
        Rng rng(c.nextState * inverse);
        EXPECT_EQ(double(rng.next()), c.value) << c.name;
        EXPECT_EQ(rng.state, c.nextState) << c.name;
    }
}

TEST(RngTest, GaussianIsThePolarMethodOnPairsOfDraws)
{
    // Replayed here in double: u from the first step, v from the second, retry outside the disc.
    uint32_t state = 1;
    Rng rng(1);
    for (int i = 0; i < 2000; ++i) {
        double u, v, s;
        do {
            state = stepState(state);
            u = valueOf(state);
            state = stepState(state);
            v = valueOf(state);
            s = u * u + v * v;
        } while (s > 1.0 || s == 0.0);
        const double expected = u * 1.5 * std::sqrt(-2.0 * std::log(s) / s);
        const float value = rng.gaussian(1.5f);
        ASSERT_NEAR(value, expected, 1e-5 * (1.0 + std::fabs(expected))) << "draw " << i;
        ASSERT_EQ(rng.state, state) << "draw " << i;
    }
}

TEST(RngTest, GaussianHasTheRequestedSpread)
{
    Rng rng(1);
    const int n = 200000;
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const double g = rng.gaussian(2.0f);
        sum += g;
        squares += g * g;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2.0, 0.03);
}

TEST(RngTest, HashOnChosenInputs)
{
    const struct { uint32_t n; uint32_t h; } cases[] = {
        {0u, 0x09449553u},
        {1u, 0x20b1b623u},
        {2u, 0x71cabd6fu},
        {171717u, 0x232e057fu},     // the curl tables' seed
        {0xBC602Fu, 0u},            // the xor key cancels the input: zero all the way through
        {123456789u, 0x0dc7c62du},
        {0xFFFFFFFFu, 0xc467c93fu},
        {26244664u, 0xffffffa2u},   // within 2^-25 of 2^32: a float division would give 1.0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rng::hash(c.n), c.h) << c.n;
        EXPECT_EQ(Rng::hashUnit(c.n), c.h / 4294967296.0) << c.n;
        EXPECT_EQ(Rng::hashSigned(c.n), 2.0 * (c.h / 4294967296.0) - 1.0) << c.n;
        EXPECT_LT(Rng::hashUnit(c.n), 1.0) << c.n;
    }
}

TEST(RngTest, SkippingLandsWhereThatManyDrawsWould)
{
    for (uint64_t steps : {0ull, 1ull, 2ull, 7ull, 1000ull, 65537ull}) {
        Rng drawn(0x12345678u), skipped(0x12345678u);
        for (uint64_t i = 0; i < steps; ++i)
            drawn.next();
        skipped.skip(steps);
        EXPECT_EQ(skipped.state, drawn.state) << steps;
    }
    // Far along the sequence: a skip of 2^40 equals two skips of 2^39.
    Rng once(1u), twice(1u);
    once.skip(1ull << 40);
    twice.skip(1ull << 39);
    twice.skip(1ull << 39);
    EXPECT_EQ(once.state, twice.state);
}
