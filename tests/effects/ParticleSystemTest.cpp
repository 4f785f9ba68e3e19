// The particle seeders and the trail ring: the burst's shell, the path trail's count, timing and
// offsets (with and without a parent), the record layout the programs read, and the ring's wrap.
#include "effects/ParticleSystem.h"
#include "effects/EffectFixtures.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Works in double, so float rounding in the test itself does not blur the shell bounds. It reads
// only the first three floats of the four-float position.
double distance(const float* a, const Vec3& b)
{
    const double dx = double(a[0]) - b.x, dy = double(a[1]) - b.y, dz = double(a[2]) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

TEST(ParticleSystemTest, BurstFillsTheUpperHalfOfAShell)
{
    const struct { const char* name; float radiusScale; Vec3 centre; } cases[] = {
        {"unit shell at the origin", 1, {0, 0, 0}},
        {"unit shell elsewhere", 1, {30, -4, 141}},
        {"wider shell", 2.5f, {-1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<ParticleSeed> seeds;
        // 5000 samples are enough for the nearest and farthest radii to come within 0.01 of the
        // shell's edges.
        seedBurst(seeds, 5000, c.radiusScale, 180, 187.5f, c.centre);
        ASSERT_EQ(seeds.size(), 5000u) << c.name;
        double nearest = 1e9, farthest = 0;
        for (const ParticleSeed& s : seeds) {
            const double r = distance(s.position, c.centre) / c.radiusScale;
            nearest = std::min(nearest, r);
            farthest = std::max(farthest, r);
            // Upper half: no seed sits below the centre's height.
            ASSERT_GE(s.position[1], c.centre.y) << c.name;
            // Flying straight out at speed 32.
            const double speed = std::sqrt(double(s.velocity[0]) * s.velocity[0] +
                                           double(s.velocity[1]) * s.velocity[1] +
                                           double(s.velocity[2]) * s.velocity[2]);
            ASSERT_NEAR(speed, 32.0, 1e-4) << c.name;
            // Velocity x is the unit radial direction's x times 32; r × radiusScale is back in
            // world units.
            ASSERT_NEAR((s.position[0] - c.centre.x) * 32 / (r * c.radiusScale), s.velocity[0],
                        1e-2)
                << c.name;
            // Slot 3 of position holds the birth argument, and slot 3 of velocity holds the death
            // argument.
            ASSERT_EQ(s.position[3], 180) << c.name;
            ASSERT_EQ(s.velocity[3], 187.5f) << c.name;
        }
        // Float positions far from the origin carry their own rounding into the distance.
        const double slack =
            2e-7 * (4 + std::fabs(c.centre.x) + std::fabs(c.centre.y) + std::fabs(c.centre.z)) /
            c.radiusScale;
        // Worked slack for the centre (30, −4, 141): 2e-7 × (4 + 175) / 1 ≈ 3.6e-5.
        EXPECT_GE(nearest, 0.55 - slack) << c.name;
        EXPECT_LT(farthest, 1.0 + slack) << c.name;
        // The whole shell is used, not a thin part of it.
        EXPECT_LT(nearest, 0.56) << c.name;
        EXPECT_GT(farthest, 0.99) << c.name;
    }
    // Fixed seed: a second burst repeats the first and appends to the list.
    std::vector<ParticleSeed> twice;
    // Identical calls give identical positions, so the random source restarts on every call
    // instead of carrying on.
    seedBurst(twice, 3, 1, 0, 1, {0, 0, 0});
    seedBurst(twice, 3, 1, 0, 1, {0, 0, 0});
    ASSERT_EQ(twice.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(twice[i].position[0], twice[i + 3].position[0]);
}

TEST(ParticleSystemTest, PathTrailCountAndTiming)
{
    // Seeds come at 64 per time unit of the x envelope's key span: 2.5 × 64 = 160 and 1 × 64 = 64.
    // A span of 1/128 gives half a seed, which yields none, and a single key time gives none.
    const struct { const char* name; float t0, t1; size_t count; } cases[] = {
        {"2.5 time units", 1, 3.5f, 160},
        {"one unit", -2, -1, 64},
        {"shorter than one sample", 0, 1.0f / 128, 0},
        {"one key", 2, 2, 0},
    };
    for (const auto& c : cases) {
        // Only x's keys set the span. If y and z, keyed at 0, widened it, the first case would
        // give 3.5 × 64 = 224 seeds, not 160.
        Ref<Envelope> x = keyedEnvelope({{c.t0, 0}, {c.t1, 10}});
        Ref<Envelope> y = keyedEnvelope({{0, 2}}), z = keyedEnvelope({{0, 1}});
        Envelope* const path[3] = {x.get(), y.get(), z.get()};
        std::vector<ParticleSeed> seeds(1); // what was there stays
        seedPath(seeds, path);
        ASSERT_EQ(seeds.size(), 1 + c.count) << c.name;
        if (c.count == 0)
            continue;
        // Worked step for the first case: 2.5 / 160 = 1/64.
        const float step = (c.t1 - c.t0) / c.count;
        // Births start exactly at t0 and stop one step short of t1.
        EXPECT_EQ(seeds[1].position[3], c.t0) << c.name;
        EXPECT_FLOAT_EQ(seeds.back().position[3], c.t0 + (c.count - 1) * step) << c.name;
        for (size_t i = 1; i < seeds.size(); ++i)
            ASSERT_FLOAT_EQ(seeds[i].velocity[3], seeds[i].position[3] + 8) << c.name;
    }
}

TEST(ParticleSystemTest, PathTrailSitsAcrossThePath)
{
    // A straight path along +x: every particle 0.3 off the path point of its birth, flying at
    // speed 4 along its offset, which has no component along the path.
    const struct { const char* name; Vec3 translation; } cases[] = {
        {"no parent", {0, 0, 0}},
        {"moved parent", {0, 5, -3}},
    };
    for (const auto& c : cases) {
        Ref<Envelope> x = keyedEnvelope({{1, 0}, {3.5f, 10}});
        Ref<Envelope> y = keyedEnvelope({{0, 2}}), z = keyedEnvelope({{0, 1}});
        Envelope* const path[3] = {x.get(), y.get(), z.get()};
        std::vector<ParticleSeed> seeds;
        Ref<Node> parent(new Group);
        parent->transform.flags = UsePosition;
        parent->transform.position[1] = c.translation.y;
        parent->transform.position[2] = c.translation.z;
        // The zero case uses the call with no parent.
        if (c.translation.y == 0)
            seedPath(seeds, path);
        else
            seedPath(seeds, path, parent.get());
        ASSERT_EQ(seeds.size(), 160u) << c.name;
        double spread = 0;
        for (const ParticleSeed& s : seeds) {
            const float t = s.position[3];
            const Vec3 onPath(4 * (t - 1), 2 + c.translation.y, 1 + c.translation.z);
            ASSERT_NEAR(distance(s.position, onPath), 0.3, 1e-4) << c.name << " t " << t;
            // The offset has no x part: it lies across the path's +x direction.
            ASSERT_NEAR(s.position[0], onPath.x, 1e-4) << c.name << " t " << t;
            const Vec3 offset(s.position[0] - onPath.x, s.position[1] - onPath.y,
                              s.position[2] - onPath.z);
            // Velocity is the unit offset (offset / 0.3) times the speed 4.
            ASSERT_NEAR(s.velocity[1], offset.y * 4 / 0.3f, 1e-3) << c.name;
            ASSERT_NEAR(s.velocity[2], offset.z * 4 / 0.3f, 1e-3) << c.name;
            spread += std::fabs(offset.y);
        }
        // A mean |offset.y| above 0.05 rules out every offset lying along z alone, where y would
        // be zero.
        EXPECT_GT(spread / seeds.size(), 0.05) << c.name << ": offsets go all round the path";
    }
}

TEST(ParticleSystemTest, RecordsFromSeeds)
{
    // Each seed is {position xyz, birth}, {velocity xyz, death}.
    const std::vector<ParticleSeed> seeds = {{{1, 2, 3, 10}, {4, 5, 6, 18}},
                                             {{7, 8, 9, 11}, {0, -1, 0, 19}}};
    Ref<ParticleSystem> system(new ParticleSystem);
    system->fillFromSeeds(seeds, 24);
    ASSERT_EQ(system->count(), 2);
    // The second record is checked, so the fields come from the matching seed and not always from
    // the first. phase, speed and spare are zeroed.
    const ParticleRecord& r = system->records[1];
    const struct { const char* field; float value, expected; } fields[] = {
        {"position.x", r.position.x, 7}, {"position.y", r.position.y, 8},
        {"position.z", r.position.z, 9}, {"velocity.x", r.velocity.x, 0},
        {"velocity.y", r.velocity.y, -1}, {"velocity.z", r.velocity.z, 0},
        {"phase", r.phase, 0}, {"speed", r.speed, 0}, {"spare", r.spare, 0},
        {"size", r.size, 24}, {"birth", r.birth, 11}, {"death", r.death, 19},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.value, f.expected) << f.field;
    const int32_t range[6] = {0, 2, 2, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(system->range[i], range[i]) << "range " << i;
    // A request for zero records does not shrink or clear the existing ones.
    system->allocateRecords(0);
    EXPECT_EQ(system->count(), 2) << "allocating nothing keeps the records";
}

TEST(ParticleSystemTest, TrailRingsWrapAndAgeEachEmitterInItsOwnRing)
{
    // The slot wraps modulo 128: 300 − 2 × 128 = 44.
    const struct { int emissions; int slot; } cases[] = {
        {0, 0}, {1, 1}, {127, 127}, {128, 0}, {129, 1}, {300, 44},
    };
    for (const auto& c : cases) {
        ParticleTrail trail;
        for (int i = 0; i < c.emissions; ++i)
            trail.emit(0, {float(i), 0, 0});
        // slots[e] is the index in emitter e's ring that the next emit writes.
        EXPECT_EQ(trail.slots[0], c.slot) << c.emissions << " emissions";
    }

    ParticleTrail trail(3);
    ASSERT_EQ(trail.system->count(), 3 * 128);
    // 128 rounds of age then emit fill emitter 1's ring, records 128 to 255, with x = i, and bring
    // its slot back to 0.
    for (int i = 0; i < 128; ++i) {
        trail.age(0.1f);
        trail.emit(1, {float(i), 0, 0});
    }
    ASSERT_EQ(trail.slots[1], 0);
    trail.age(0.1f);
    trail.emit(1, {500, 1, 2}); // from 127 to 0: the ring's first record is reused
    trail.emit(2, {7, 8, 9});
    trail.emit(3, {1, 1, 1}); // an emitter the trail lacks writes nothing
    trail.emit(-1, {1, 1, 1});
    // A ring record's birth field holds its remaining life.
    const ParticleRecord& fresh = trail.system->records[128];
    EXPECT_EQ(fresh.position.x, 500);
    EXPECT_EQ(fresh.size, 32.0f);
    EXPECT_EQ(fresh.birth, 1.0f);
    EXPECT_EQ(fresh.death, 0.0f);
    const ParticleRecord& older = trail.system->records[128 + 127]; // one frame earlier
    EXPECT_EQ(older.position.x, 127);
    EXPECT_FLOAT_EQ(older.size, 32 + 16 * 0.1f);
    EXPECT_FLOAT_EQ(older.birth, 1 - 8 * 0.1f);
    EXPECT_EQ(trail.system->records[256].position.x, 7) << "emitter 2's ring";
    EXPECT_EQ(trail.slots[2], 1);
    EXPECT_EQ(trail.slots[0], 0) << "emitter 0 never emitted";
    // Record 0 was never emitted but was aged 129 × 0.1 = 12.9, so its size is 16 × 12.9 = 206.4
    // starting from zero.
    EXPECT_NEAR(trail.system->records[0].size, 16 * 12.9f, 1e-3f) << "but its records aged";

    // A quiet frame only ages: the fresh particle keeps growing and fading.
    trail.age(0.1f);
    EXPECT_EQ(trail.slots[1], 1);
    EXPECT_FLOAT_EQ(trail.system->records[128].size, 32 + 16 * 0.1f);
    EXPECT_FLOAT_EQ(trail.system->records[128].birth, 1 - 8 * 0.1f);
    // Record 129 still holds x = 1 from the first lap, because only slot 0 was overwritten.
    EXPECT_EQ(trail.system->records[129].position.x, 1);

    EXPECT_EQ(ParticleTrail(0).system->count(), 0) << "no emitters, no records";
}
