// The curl-noise field: its tables, the gradient noise on them (zero on the lattice, continuous
// across cells, periodic over 128, sloped by the corner's gradient), the curl's components on
// potentials with a known curl, and the property the effects rely on: no divergence.
#include "effects/CurlNoise.h"
#include "core/Rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Polynomial potentials whose curl is worked out by hand.
class KnownPotential : public CurlNoise3D {
public:
    explicit KnownPotential(int which) : CurlNoise3D(1e-2f), which(which) {}
    bool isAnalytic() const override { return true; }
    void advance(float) override {}
    Vec3 potential(float x, float y, float z) const override
    {
        switch (which) {
        case 0: return {0, 0, x * y};         // curl (x, −y, 0)
        case 1: return {z * y, 0, 0};         // curl (0, y, −z)
        case 2: return {0, x * z, 0};         // curl (−x, 0, z)
        default: return {y, z, x};            // curl (−1, −1, −1)
        }
    }
    int which;
};

float lattice(const SimpleCurl3D& field, int i, int j, int k)
{
    return field.noise(float(i), float(j), float(k));
}

} // namespace

TEST(CurlNoiseTest, TablesAreUnitVectorsAPermutationAndSpinsAroundOneTurn)
{
    const SimpleCurl3D field;
    EXPECT_FALSE(field.isAnalytic());
    std::vector<int> seen(SimpleCurl3D::tableSize, 0);
    for (int i = 0; i < SimpleCurl3D::tableSize; ++i) {
        EXPECT_NEAR(length(field.gradients[i]), 1.0f, 1e-6f) << i;
        EXPECT_NEAR(length(field.axes[i]), 1.0f, 1e-6f) << i;
        EXPECT_EQ(field.spinCopy[i].x, field.gradients[i].x) << i;
        EXPECT_GE(field.speeds[i], 0.9f * 6.2831855f) << i;
        EXPECT_LT(field.speeds[i], 1.1f * 6.2831855f) << i;
        ASSERT_GE(field.permutation[i], 0);
        ASSERT_LT(field.permutation[i], SimpleCurl3D::tableSize);
        ++seen[field.permutation[i]];
    }
    for (int i = 0; i < SimpleCurl3D::tableSize; ++i)
        EXPECT_EQ(seen[i], 1) << "entry " << i;

    // The first gradient is the first hashed triple from 171717 that lies inside the unit ball.
    uint32_t a = 171717;
    double x, y, z, l2;
    do {
        x = Rng::hashSigned(a), y = Rng::hashSigned(a + 1), z = Rng::hashSigned(a + 2);
        a += 3;
        l2 = x * x + y * y + z * z;
    } while (l2 > 1 || l2 == 0);
    EXPECT_NEAR(field.gradients[0].x, x / std::sqrt(l2), 1e-6);
    EXPECT_NEAR(field.gradients[0].y, y / std::sqrt(l2), 1e-6);
    EXPECT_NEAR(field.gradients[0].z, z / std::sqrt(l2), 1e-6);
}

TEST(CurlNoiseTest, NoiseIsZeroOnTheLatticeAndPeriodicOver128)
{
    const SimpleCurl3D field;
    const struct { int i, j, k; } points[] = {{0, 0, 0}, {1, 2, 3}, {-1, -1, -1}, {-7, 12, -130},
                                              {127, 128, 129}};
    for (const auto& p : points)
        EXPECT_EQ(lattice(field, p.i, p.j, p.k), 0.0f) << p.i << "," << p.j << "," << p.k;

    const struct { float x, y, z; } samples[] = {{0.3f, 0.7f, 0.1f}, {-2.6f, 5.25f, -0.9f},
                                                 {-40.1f, -3.3f, 17.8f}};
    for (const auto& s : samples) {
        const float n = field.noise(s.x, s.y, s.z);
        EXPECT_NEAR(field.noise(s.x + 128, s.y, s.z), n, 1e-4f);
        EXPECT_NEAR(field.noise(s.x, s.y - 128, s.z), n, 1e-4f);
        EXPECT_NEAR(field.noise(s.x, s.y, s.z + 256), n, 1e-4f);
    }
}

TEST(CurlNoiseTest, NoiseIsContinuousAcrossCellsAndSlopedByTheCornerGradient)
{
    const SimpleCurl3D field;
    // Across a cell face, negative coordinates included (floor, not truncation, picks the cell).
    const struct { float x, y, z; } faces[] = {{2.0f, 0.4f, 0.6f}, {-1.0f, 0.3f, -0.2f},
                                               {-0.5f, -3.0f, 0.8f}, {0.25f, 0.75f, -5.0f}};
    for (const auto& f : faces) {
        const float e = 1e-4f;
        const float dx = f.x == std::floor(f.x) ? e : 0, dy = f.y == std::floor(f.y) ? e : 0;
        const float dz = f.z == std::floor(f.z) ? e : 0;
        EXPECT_NEAR(field.noise(f.x - dx, f.y - dy, f.z - dz),
                    field.noise(f.x + dx, f.y + dy, f.z + dz), 1e-3f)
            << f.x << "," << f.y << "," << f.z;
    }
    // The fade is flat at the corner, so the slope there is exactly the corner's gradient.
    const struct { int i, j, k; } corners[] = {{0, 0, 0}, {3, -2, 5}, {-9, 40, -1}};
    for (const auto& c : corners) {
        const int32_t* perm = field.permutation;
        const int hash = perm[(perm[(perm[c.i & 127] + c.j) & 127] + c.k) & 127];
        const Vec3 g = field.gradients[hash];
        const float h = 1e-3f, x = float(c.i), y = float(c.j), z = float(c.k);
        EXPECT_NEAR((field.noise(x + h, y, z) - field.noise(x - h, y, z)) / (2 * h), g.x, 2e-3f);
        EXPECT_NEAR((field.noise(x, y + h, z) - field.noise(x, y - h, z)) / (2 * h), g.y, 2e-3f);
        EXPECT_NEAR((field.noise(x, y, z + h) - field.noise(x, y, z - h)) / (2 * h), g.z, 2e-3f);
    }
}

TEST(CurlNoiseTest, CurlOfKnownPotentials)
{
    const struct { const char* name; int which; Vec3 p; Vec3 expected; } cases[] = {
        {"(0, 0, xy)", 0, {2, 3, 5}, {2, -3, 0}},
        {"(zy, 0, 0)", 1, {2, 3, 5}, {0, 3, -5}},
        {"(0, xz, 0)", 2, {-1, 4, 0.5f}, {1, 0, 0.5f}},
        {"(y, z, x)", 3, {0.3f, -0.2f, 7}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        const KnownPotential field(c.which);
        const Vec3 curl = field.curl(c.p);
        EXPECT_NEAR(curl.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(curl.y, c.expected.y, 1e-3f) << c.name;
        EXPECT_NEAR(curl.z, c.expected.z, 1e-3f) << c.name;
    }
}

TEST(CurlNoiseTest, CurlHasNoDivergence)
{
    const SimpleCurl3D field;
    Rng rng(4242);
    const double h = 1e-2;
    double largest = 0, total = 0, partials = 0;
    const int samples = 2000;
    for (int i = 0; i < samples; ++i) {
        const Vec3 p(rng.next() * 4, rng.next() * 4, rng.next() * 4);
        const auto at = [&](float dx, float dy, float dz) {
            return field.curl({p.x + dx, p.y + dy, p.z + dz});
        };
        const float e = float(h);
        const double dxx = (at(e, 0, 0).x - at(-e, 0, 0).x) / (2 * h);
        const double dyy = (at(0, e, 0).y - at(0, -e, 0).y) / (2 * h);
        const double dzz = (at(0, 0, e).z - at(0, 0, -e).z) / (2 * h);
        largest = std::max(largest, std::fabs(dxx + dyy + dzz));
        total += std::fabs(dxx + dyy + dzz);
        partials += std::fabs(dxx) + std::fabs(dyy) + std::fabs(dzz);
    }
    // The terms are not small on their own (a sign slip in one curl component leaves a divergence
    // of their size): they cancel, up to float rounding in two nested differences.
    const double scale = partials / samples;
    EXPECT_GT(scale, 0.5);
    EXPECT_LT(largest, 0.01 * scale);
    EXPECT_LT(total / samples, 0.001 * scale);
}

TEST(CurlNoiseTest, VelocityGridIsUnitLengthAndVariesAlongEveryAxis)
{
    const SimpleCurl3D field;
    std::vector<float> grid(32 * 32 * 32 * 3);
    sampleCurlVelocities(field, grid.data());
    for (size_t i = 0; i < grid.size(); i += 3) {
        const Vec3 v(grid[i], grid[i + 1], grid[i + 2]);
        ASSERT_NEAR(length(v), 1.0f, 1e-5f) << "texel " << i / 3;
    }
    const auto texel = [&](int x, int y, int z) {
        const size_t i = 3 * size_t(x + 32 * (y + 32 * z));
        return Vec3(grid[i], grid[i + 1], grid[i + 2]);
    };
    // Neighbours along each axis differ: no axis repeats one vector.
    EXPECT_GT(length(texel(5, 9, 13) - texel(6, 9, 13)), 1e-3f);
    EXPECT_GT(length(texel(5, 9, 13) - texel(5, 10, 13)), 1e-3f);
    EXPECT_GT(length(texel(5, 9, 13) - texel(5, 9, 14)), 1e-3f);
    // Texel (16, 0, 31) is the curl at (0, −1, 0.9375).
    Vec3 direct = field.curl({0, -1, 0.9375f});
    normalise(direct);
    EXPECT_NEAR(texel(16, 0, 31).x, direct.x, 1e-6f);
    EXPECT_NEAR(texel(16, 0, 31).z, direct.z, 1e-6f);
}
