// SimpleCurl3D's tables, its gradient noise and the curl by central differences. The tables use
// double for the hash values (hashUnit is exact in double) and store floats.
#include "effects/CurlNoise.h"
#include "core/Rng.h"

#include <cmath>
#include <utility>

namespace {

// Rejection sampling inside the unit ball, three consecutive hash counters per attempt, so the
// accepted vector is uniform over directions (a cube would favour its corners).
Vec3 hashedUnitVector(uint32_t& counter)
{
    for (;;) {
        const double x = Rng::hashSigned(counter);
        const double y = Rng::hashSigned(counter + 1);
        const double z = Rng::hashSigned(counter + 2);
        counter += 3;
        const double l2 = x * x + y * y + z * z;
        if (l2 > 1.0 || l2 == 0.0)
            continue;
        const double inv = 1.0 / std::sqrt(l2);
        return {float(x * inv), float(y * inv), float(z * inv)};
    }
}

float fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

Vec3 CurlNoise3D::curl(const Vec3& p) const
{
    const float h = step;
    const Vec3 yp = potential(p.x, p.y + h, p.z), ym = potential(p.x, p.y - h, p.z);
    const Vec3 zp = potential(p.x, p.y, p.z + h), zm = potential(p.x, p.y, p.z - h);
    const Vec3 xp = potential(p.x + h, p.y, p.z), xm = potential(p.x - h, p.y, p.z);
    const float inv = 1.0f / (2 * h);
    return {((yp.z - ym.z) - (zp.y - zm.y)) * inv,
            ((zp.x - zm.x) - (xp.z - xm.z)) * inv,
            ((xp.y - xm.y) - (yp.x - ym.x)) * inv};
}

SimpleCurl3D::SimpleCurl3D(float spin, float step) : CurlNoise3D(step)
{
    uint32_t a = 171717;
    for (int i = 0; i < tableSize; ++i) {
        gradients[i] = hashedUnitVector(a);
        permutation[i] = i;
    }
    // The shuffle continues the same counter the gradients stopped at.
    for (int i = 1; i < tableSize; ++i) {
        const int j = int(Rng::hash(a) % uint32_t(i + 1));
        std::swap(permutation[i], permutation[j]);
        ++a;
    }
    uint32_t b = 171717;
    for (int i = 0; i < tableSize; ++i) {
        spinCopy[i] = gradients[i];
        speeds[i] = float((Rng::hashUnit(b) * spin + (1.0 - spin / 2)) * 6.2831855);
        ++b;
        axes[i] = hashedUnitVector(b);
    }
}

float SimpleCurl3D::noise(float x, float y, float z) const
{
    const float fi = std::floor(x), fj = std::floor(y), fk = std::floor(z);
    const int i = int(fi), j = int(fj), k = int(fk);
    const float fx = x - fi, fy = y - fj, fz = z - fk;
    float corner[8];
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
        // & 127 on a negative int wraps the lattice the same way as on a positive one.
        const int h = permutation[(permutation[(permutation[(i + dx) & 127] + j + dy) & 127] +
                                   k + dz) & 127];
        corner[c] = dot(gradients[h], Vec3(fx - dx, fy - dy, fz - dz));
    }
    const float u = fade(fx), v = fade(fy), w = fade(fz);
    const float x00 = lerp(corner[0], corner[1], u), x10 = lerp(corner[2], corner[3], u);
    const float x01 = lerp(corner[4], corner[5], u), x11 = lerp(corner[6], corner[7], u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

Vec3 SimpleCurl3D::potential(float x, float y, float z) const
{
    return {noise(x, y, z), noise(y + 31.416f, z - 47.853f, x + 12.793f),
            noise(z - 233.145f, x - 113.408f, y - 185.31f)};
}

void sampleCurlVelocities(const CurlNoise3D& field, float* out)
{
    for (int k = 0; k < 32; ++k)
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                Vec3 v = field.curl({-1 + i / 16.0f, -1 + j / 16.0f, -1 + k / 16.0f});
                if (!normalise(v))
                    v = {0, 1, 0};
                *out++ = v.x;
                *out++ = v.y;
                *out++ = v.z;
            }
}
