// The effects' smoothstep: its ends, its middle, and the empty interval that would divide by zero.
#include "effects/EffectMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EffectMathTest, Smoothstep)
{
    // Expected values follow 3t² − 2t³ with t = (c − a)/(b − a): "quarter" has t = 0.25, giving
    // 0.1875 − 0.03125 = 0.15625, and "falling edge" has t = 0.75, giving 0.84375.
    const struct { const char* name; float a, b, c, expected; } cases[] = {
        {"below clamps to 0", 0, 1, -3, 0},
        {"at a", 0, 1, 0, 0},
        {"middle", 0, 1, 0.5f, 0.5f},
        {"quarter", 0, 1, 0.25f, 0.15625f},
        {"at b", 0, 1, 1, 1},
        {"above clamps to 1", 0, 1, 7, 1},
        {"shifted and scaled", 2, 6, 3, 0.15625f},
        {"falling edge", 1, 0, 0.25f, 0.84375f},
        {"empty interval below", 2, 2, 1.9f, 0},
        {"empty interval at", 2, 2, 2, 1},
    };
    for (const auto& c : cases) {
        const float value = smoothstep(c.a, c.b, c.c);
        // When a equals b the result must still be finite, acting as a step that is 0 below a and
        // 1 from a on.
        EXPECT_TRUE(std::isfinite(value)) << c.name;
        EXPECT_FLOAT_EQ(value, c.expected) << c.name;
    }
}
