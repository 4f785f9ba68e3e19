// Matrix: row-major 4x4 and 3x3 helpers for column vectors.
#include "core/Matrix.h"

#include <cmath>
#include <cstring>

namespace {

// n x n product and transpose for both sizes; results go through a temporary so out may alias.
void multiply(const float* a, const float* b, float* out, int n)
{
    float result[16];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            float sum = 0;
            for (int k = 0; k < n; ++k)
                sum += a[n * r + k] * b[n * k + c];
            result[n * r + c] = sum;
        }
    std::memcpy(out, result, n * n * sizeof(float));
}

void transpose(const float* m, float* out, int n)
{
    float result[16];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            result[n * c + r] = m[n * r + c];
    std::memcpy(out, result, n * n * sizeof(float));
}

// The upper-left 3x3 of an n x n matrix (row stride n) times v, plus w times the translation
// column when the matrix has one.
void transform(const float* m, int n, const float* v, float w, float* out)
{
    float result[3];
    for (int r = 0; r < 3; ++r) {
        result[r] = m[n * r] * v[0] + m[n * r + 1] * v[1] + m[n * r + 2] * v[2];
        if (n == 4)
            result[r] += w * m[n * r + 3];
    }
    std::memcpy(out, result, sizeof(result));
}

double determinant3(const double* m)
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Writes the 2x2 block (c, s / -s, c) into rows and columns i and j of an identity.
void planeRotation(float radians, int i, int j, float* out)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    mat4Identity(out);
    out[4 * i + i] = c;
    out[4 * i + j] = s;
    out[4 * j + i] = -s;
    out[4 * j + j] = c;
}

} // namespace

void mat4Identity(float* out)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof(identity));
}

void mat4Copy(const float* m, float* out) { std::memmove(out, m, 16 * sizeof(float)); }

void mat4Multiply(const float* a, const float* b, float* out) { multiply(a, b, out, 4); }

void mat4Transpose(const float* m, float* out) { transpose(m, out, 4); }

bool mat4Inverse(const float* m, float* out)
{
    // Cofactor by cofactor, in double: projection matrices with a far/near ratio in the thousands
    // then still invert to float accuracy. The adjugate is the transposed cofactor matrix.
    double adj[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double minor[9];
            int k = 0;
            for (int mr = 0; mr < 4; ++mr)
                for (int mc = 0; mc < 4; ++mc)
                    if (mr != r && mc != c)
                        minor[k++] = m[4 * mr + mc];
            const double d = determinant3(minor);
            adj[4 * c + r] = (r + c) % 2 ? -d : d;
        }
    const double det = m[0] * adj[0] + m[1] * adj[4] + m[2] * adj[8] + m[3] * adj[12];
    // No 1e-7 threshold here, unlike 3x3: a node scaled by 0.01 already has a determinant of 1e-6
    // and must still invert.
    const double scale = det != 0 ? 1.0 / det : 1.0;
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(adj[i] * scale);
    return det != 0;
}

void mat4UpperLeft3(const float* m, float* out3)
{
    float result[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[3 * r + c] = m[4 * r + c];
    std::memcpy(out3, result, sizeof(result));
}

void mat4TransformPoint(const float* m, const float* point, float* out) { transform(m, 4, point, 1, out); }

void mat4TransformVector(const float* m, const float* vector, float* out) { transform(m, 4, vector, 0, out); }

void mat4Translation(float x, float y, float z, float* out)
{
    mat4Identity(out);
    out[3] = x;
    out[7] = y;
    out[11] = z;
}

void mat4Scale(float x, float y, float z, float* out)
{
    mat4Identity(out);
    out[0] = x;
    out[5] = y;
    out[10] = z;
}

void mat4RotationX(float radians, float* out) { planeRotation(radians, 1, 2, out); }
void mat4RotationZ(float radians, float* out) { planeRotation(radians, 0, 1, out); }
// Rows (c,0,-s), (0,1,0), (s,0,c): the block is in rows 2 and 0, in that order.
void mat4RotationY(float radians, float* out) { planeRotation(radians, 2, 0, out); }

void mat4Perspective(float fieldOfViewDegrees, float aspect, float near, float far, float* out)
{
    const float top = near * std::tan(fieldOfViewDegrees * 0.5f * 3.14159265f / 180.0f);
    const float right = top * aspect;
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = near / right;
    out[5] = near / top;
    out[10] = -(far + near) / (far - near);
    out[11] = -2.0f * far * near / (far - near);
    out[14] = -1.0f;
}

void mat3Identity(float* out)
{
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof(identity));
}

void mat3Multiply(const float* a, const float* b, float* out) { multiply(a, b, out, 3); }

void mat3Transpose(const float* m, float* out) { transpose(m, out, 3); }

bool mat3Inverse(const float* m, float* out)
{
    double adj[9];
    adj[0] = double(m[4]) * m[8] - double(m[5]) * m[7];
    adj[1] = double(m[2]) * m[7] - double(m[1]) * m[8];
    adj[2] = double(m[1]) * m[5] - double(m[2]) * m[4];
    adj[3] = double(m[5]) * m[6] - double(m[3]) * m[8];
    adj[4] = double(m[0]) * m[8] - double(m[2]) * m[6];
    adj[5] = double(m[2]) * m[3] - double(m[0]) * m[5];
    adj[6] = double(m[3]) * m[7] - double(m[4]) * m[6];
    adj[7] = double(m[1]) * m[6] - double(m[0]) * m[7];
    adj[8] = double(m[0]) * m[4] - double(m[1]) * m[3];
    const double det = m[0] * adj[0] + m[1] * adj[3] + m[2] * adj[6];
    const bool invertible = std::fabs(det) > 1e-7;
    const double scale = invertible ? 1.0 / det : 1.0;
    for (int i = 0; i < 9; ++i)
        out[i] = static_cast<float>(adj[i] * scale);
    return invertible;
}

void mat3Transform(const float* m, const float* vector, float* out) { transform(m, 3, vector, 0, out); }
