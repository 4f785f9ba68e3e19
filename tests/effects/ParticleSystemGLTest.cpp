// Particle systems on a real context: the buffer's size, usage and layout, the records arriving
// through upload in order, and the trail ring's upload after a frame, all without a GL error.
#include "effects/ParticleSystem.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reads the whole array buffer back as 12 floats (48 bytes) per record, matching the stride
// checked below. The size comes from records.size(), so the buffer must hold at least that many
// records.
std::vector<float> readBack(ParticleSystem& system)
{
    std::vector<float> stored(system.records.size() * 12);
    system.buffer->bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stored.size() * sizeof(float)),
                       stored.data());
    system.buffer->unbind();
    return stored;
}

} // namespace

TEST(ParticleSystemGLTest, MadeParticlesAreUploadedInOrder)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    std::vector<ParticleSeed> seeds;
    seedBurst(seeds, 5, 1, 180, 188, {0, 0, 0});
    Ref<ParticleSystem> system = makeParticles(seeds, 12);
    ASSERT_TRUE(system->buffer);
    ASSERT_EQ(system->count(), 5);

    system->buffer->bind();
    GLint size = 0, usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    system->buffer->unbind();
    // 5 records × 48 bytes = 240: the buffer is sized exactly to the records, with no spare room.
    EXPECT_EQ(size, 5 * 48);
    EXPECT_EQ(usage, GL_STREAM_DRAW);
    EXPECT_EQ(system->buffer->stride, 48);
    // The byte offsets the particle and rain programs read their attributes at.
    const struct { int32_t semantic, offset; } attributes[] = {
        {SemanticPosition, 0}, {SemanticNormal, 12}, {SemanticColor, 24}, {SemanticTangent, 36},
    };
    ASSERT_EQ(system->buffer->attributeCount, 4);
    // Four attributes of three floats each: 4 × 12 = 48 bytes, which fills the whole stride.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(system->buffer->attributes[i].semantic, attributes[i].semantic) << i;
        EXPECT_EQ(system->buffer->attributes[i].offset, attributes[i].offset) << i;
        EXPECT_EQ(system->buffer->attributes[i].components, 3) << i;
    }

    const std::vector<float> stored = readBack(*system);
    // Compares raw bytes, so the upload must keep each record's field order and padding, not just
    // its values.
    for (size_t r = 0; r < 5; ++r)
        ASSERT_EQ(std::memcmp(&stored[12 * r], &system->records[r], sizeof(ParticleRecord)), 0)
            << "record " << r;
    EXPECT_EQ(stored[9], 12.0f) << "TANGENT.x: size";
    EXPECT_EQ(stored[10], 180.0f) << "TANGENT.y: birth";
    // An empty log means the context reported no GL error anywhere in the test.
    EXPECT_EQ(gl.logText(), "");
}

TEST(ParticleSystemGLTest, TrailUploadsItsRingAndNoSeedsMakeNoBuffer)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    ParticleTrail trail;
    trail.system->allocate(ParticleTrail::ringSize);
    // Aging comes before the emit, so the emitted record 0 stays fresh at size 32 while the
    // never-emitted record 1 grows by 16 × 0.02.
    trail.age(0.02f);
    trail.emit(0, {4, 5, 6});
    trail.system->upload();
    const std::vector<float> stored = readBack(*trail.system);
    // 128 is ParticleTrail::ringSize, allocated above.
    ASSERT_EQ(stored.size(), 128u * 12u);
    EXPECT_EQ(stored[0], 4) << "POSITION.x";
    EXPECT_EQ(stored[9], 32.0f) << "TANGENT.x: size";
    EXPECT_EQ(stored[12 + 9], 16 * 0.02f) << "the untouched record ages too";

    // With no seeds no buffer is made at all, rather than a zero-sized one.
    Ref<ParticleSystem> empty = makeParticles({}, 24);
    EXPECT_FALSE(empty->buffer);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(gl.logText(), "");
}
