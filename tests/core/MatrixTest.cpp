// Matrix helpers: the row-major, column-vector convention (translation at 3, 7, 11; A then B is
// B·A), the rotation and projection rows the scene graph relies on, and both inverses, including
// the unscaled adjugate of a singular 3x3.
#include "core/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float halfPi = 1.5707963f;

void expectMatrixNear(const float* actual, const std::vector<float>& expected, float tolerance,
                      const char* name)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << name << ", element " << i;
}

std::vector<float> identity(int size)
{
    std::vector<float> m(size * size, 0.0f);
    for (int i = 0; i < size; ++i)
        m[i * size + i] = 1;
    return m;
}

} // namespace

TEST(MatrixTest, BuildersFollowTheEngineRows)
{
    float m[16];
    const struct {
        const char* name;
        void (*build)(float*);
        std::vector<float> expected;
    } cases[] = {
        {"translation at 3, 7, 11", [](float* o) { mat4Translation(1, 2, 3, o); },
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
        {"scale on the diagonal", [](float* o) { mat4Scale(2, 3, 4, o); },
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        // Rx rows (1,0,0), (0,c,s), (0,-s,c) with c = 0, s = 1.
        {"rotation about X", [](float* o) { mat4RotationX(halfPi, o); },
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        // Ry rows (c,0,-s), (0,1,0), (s,0,c).
        {"rotation about Y", [](float* o) { mat4RotationY(halfPi, o); },
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        // Rz rows (c,s,0), (-s,c,0), (0,0,1).
        {"rotation about Z", [](float* o) { mat4RotationZ(halfPi, o); },
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // fov 90, aspect 2, near 1, far 3: t = 1, r = 2; -(3+1)/2 = -2, -2·3·1/2 = -3.
        {"perspective", [](float* o) { mat4Perspective(90, 2, 1, 3, o); },
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        c.build(m);
        expectMatrixNear(m, c.expected, 1e-6f, c.name);
    }
}

TEST(MatrixTest, ApplyingAThenBIsTheProductBA)
{
    float a[16], b[16], ba[16], ab[16];
    mat4Translation(1, 2, 3, a);
    mat4RotationZ(halfPi, b);
    mat4Multiply(b, a, ba);
    mat4Multiply(a, b, ab);
    const float p[3] = {1, 0, 0};
    float out[3];
    // Translate first: (2, 2, 3); then Rz rows (0,1,0), (-1,0,0): (2, -2, 3).
    mat4TransformPoint(ba, p, out);
    expectMatrixNear(out, {2, -2, 3}, 1e-6f, "B·A");
    // Rotate first: (0, -1, 0); then translate: (1, 1, 3).
    mat4TransformPoint(ab, p, out);
    expectMatrixNear(out, {1, 1, 3}, 1e-6f, "A·B");
    // Directions ignore the translation column.
    mat4TransformVector(ba, p, out);
    expectMatrixNear(out, {0, -1, 0}, 1e-6f, "vector");

    // The output may be one of the inputs.
    mat4Multiply(b, a, a);
    expectMatrixNear(a, std::vector<float>(ba, ba + 16), 0, "aliased output");
}

TEST(MatrixTest, InverseTimesMatrixIsIdentity)
{
    float t[16], r[16], s[16], m[16];
    mat4Translation(5, -3, 12, t);
    mat4RotationY(0.7f, r);
    mat4Scale(0.01f, 0.02f, 0.05f, s); // determinant 1e-5: far under the 3x3 threshold, still invertible
    std::vector<std::vector<float>> matrices;
    mat4Multiply(r, s, m);
    mat4Multiply(t, m, m);
    matrices.emplace_back(m, m + 16);
    mat4Perspective(60, 16.0f / 9.0f, 0.1f, 1000, m);
    matrices.emplace_back(m, m + 16);
    matrices.push_back({2, 1, 0, 3, 1, 3, 1, -1, 0, 1, 4, 2, 1, -2, 1, 5}); // no structure at all

    for (const auto& matrix : matrices) {
        float inverse[16], product[16];
        ASSERT_TRUE(mat4Inverse(matrix.data(), inverse));
        mat4Multiply(inverse, matrix.data(), product);
        expectMatrixNear(product, identity(4), 1e-4f, "inverse·M");
    }

    float rotation3[9], inverse3[9], product3[9];
    mat4UpperLeft3(matrices[0].data(), rotation3);
    ASSERT_TRUE(mat3Inverse(rotation3, inverse3));
    mat3Multiply(inverse3, rotation3, product3);
    expectMatrixNear(product3, identity(3), 1e-4f, "3x3 inverse·M");
}

TEST(MatrixTest, SingularMatricesAnswerTheUnscaledAdjugate)
{
    const struct {
        const char* name;
        std::vector<float> m;
        std::vector<float> adjugate; // worked out by hand from the cofactors
    } cases[] = {
        {"second row twice the first", {1, 2, 3, 2, 4, 6, 1, 0, 1}, {4, -2, 0, 4, -2, 0, -4, 2, 0}},
        {"determinant 1e-8, under 1e-7", {1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-2f},
         {1e-5f, 0, 0, 0, 1e-5f, 0, 0, 0, 1e-6f}},
    };
    for (const auto& c : cases) {
        float out[9];
        EXPECT_FALSE(mat3Inverse(c.m.data(), out)) << c.name;
        expectMatrixNear(out, c.adjugate, 1e-9f, c.name);
    }

    // Just above the threshold the adjugate is divided: diag(1e-2, 1e-2, 2e-3) has det 2e-7.
    const float m[9] = {1e-2f, 0, 0, 0, 1e-2f, 0, 0, 0, 2e-3f};
    float out[9];
    EXPECT_TRUE(mat3Inverse(m, out));
    expectMatrixNear(out, {100, 0, 0, 0, 100, 0, 0, 0, 500}, 1e-2f, "det 2e-7");

    // A flat 4x4 (scale 0 on z) cannot be inverted; the answer says so instead of dividing by 0.
    float flat[16], inverse[16];
    mat4Scale(1, 1, 0, flat);
    EXPECT_FALSE(mat4Inverse(flat, inverse));
    for (float v : inverse)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(MatrixTest, TransposeAndUpperLeftKeepRowOrder)
{
    float m[16], t[16], upper[9], upperT[9];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    mat4Transpose(m, t);
    expectMatrixNear(t, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}, 0, "4x4 transpose");
    mat4UpperLeft3(m, upper);
    expectMatrixNear(upper, {0, 1, 2, 4, 5, 6, 8, 9, 10}, 0, "upper-left 3x3");
    mat3Transpose(upper, upperT);
    expectMatrixNear(upperT, {0, 4, 8, 1, 5, 9, 2, 6, 10}, 0, "3x3 transpose");
    const float v[3] = {1, 1, 1};
    float out[3];
    mat3Transform(upper, v, out);
    expectMatrixNear(out, {3, 15, 27}, 0, "3x3 times vector");
}
