// Particle records, the seeders and the trail ring. The seeders walk their paths with PathFrame,
// the frame the extruder and the worm use, so trails hug the tubes they follow.
#include "effects/ParticleSystem.h"
#include "core/Rng.h"
#include "effects/ShapeFunctor.h"
#include "effects/WormShape.h"
#include "core/Matrix.h"
#include "rend/Device.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Replaces every record with a zeroed one and rewrites the draw range; for n = 100 the range is
// {0, 100, 100, 0, 99, PrimitivePoints}.
void ParticleSystem::allocateRecords(int32_t n)
{
    // Zero or negative n leaves the old records and range untouched.
    if (n <= 0)
        return;
    records.assign(size_t(n), ParticleRecord());
    const int32_t r[6] = {0, n, n, 0, n - 1, PrimitivePoints};
    for (int i = 0; i < 6; ++i)
        range[i] = r[i];
}

void ParticleSystem::allocate(int32_t n)
{
    if (n <= 0)
        return;
    allocateRecords(n);
    buffer = new VertexBuffer;
    buffer->create();
    buffer->bind();
    // Room for n records but no data yet (null source), filled later by upload; 100 records
    // reserve 4800 bytes.
    buffer->bufferData(StreamDraw, GLsizeiptr(n) * GLsizeiptr(sizeof(ParticleRecord)), nullptr);
    bufferCapacity = n;
    buffer->stride = int32_t(sizeof(ParticleRecord));
    // Offsets 0, 12, 24 and 36 with 3 floats each: COLOR spans phase, speed and spare, and TANGENT
    // spans size, birth and death.
    buffer->addAttribute(SemanticPosition, int32_t(offsetof(ParticleRecord, position)), 3);
    buffer->addAttribute(SemanticNormal, int32_t(offsetof(ParticleRecord, velocity)), 3);
    buffer->addAttribute(SemanticColor, int32_t(offsetof(ParticleRecord, phase)), 3);
    buffer->addAttribute(SemanticTangent, int32_t(offsetof(ParticleRecord, size)), 3);
    buffer->unbind();
}

void ParticleSystem::upload()
{
    if (!buffer)
        return;
    buffer->bind();
    void* memory = buffer->map();
    // Records grown past the buffer (fillFromSeeds with more seeds) must not write beyond it.
    const size_t n = std::min(records.size(), size_t(bufferCapacity));
    // A failed map copies nothing, but unmap and unbind still run so the bind is balanced.
    if (memory)
        std::memcpy(memory, records.data(), n * sizeof(ParticleRecord));
    buffer->unmap();
    buffer->unbind();
}

Ref<ParticleSystem> makeParticles(const std::vector<ParticleSeed>& seeds, float size)
{
    Ref<ParticleSystem> system(new ParticleSystem);
    // The buffer is sized from the seed count, so every seed fits; with no seeds nothing is
    // allocated, the buffer stays null and upload returns at once.
    system->allocate(int32_t(seeds.size()));
    system->fillFromSeeds(seeds, size);
    system->upload();
    return system;
}

// Seeds carry birth in position's fourth float and death in velocity's; with no seeds the records
// and range stay as they were.
void ParticleSystem::fillFromSeeds(const std::vector<ParticleSeed>& seeds, float size)
{
    allocateRecords(int32_t(seeds.size()));
    for (size_t i = 0; i < seeds.size(); ++i) {
        const ParticleSeed& s = seeds[i];
        ParticleRecord& r = records[i];
        r.position = {s.position[0], s.position[1], s.position[2]};
        r.velocity = {s.velocity[0], s.velocity[1], s.velocity[2]};
        r.size = size;
        r.birth = s.position[3];
        r.death = s.velocity[3];
    }
}

namespace {

ParticleSeed makeSeed(const Vec3& position, float birth, const Vec3& velocity, float death)
{
    return {{position.x, position.y, position.z, birth},
            {velocity.x, velocity.y, velocity.z, death}};
}

Vec3 pathPoint(Envelope* const path[3], Node* parent, float t)
{
    const float local[3] = {path[0]->evaluate(t), path[1]->evaluate(t), path[2]->evaluate(t)};
    if (!parent)
        return {local[0], local[1], local[2]};
    // The parent is updated to time t first, so its world matrix matches this sample rather than
    // its last update.
    parent->update(t);
    float world[3];
    mat4TransformPoint(parent->transform.worldMatrix, local, world);
    return {world[0], world[1], world[2]};
}

} // namespace

void seedBurst(std::vector<ParticleSeed>& out, int32_t n, float radiusScale, float birth,
               float death, const Vec3& centre)
{
    // Each call starts its own generator with the same seed, so two bursts of the same n get the
    // same directions round their centres.
    Rng rng(171717);
    for (int32_t i = 0; i < n; ++i) {
        // Taking the absolute value of the second draw keeps y at zero or above, which restricts
        // the shell to its upper half.
        const float a = rng.next(), b = std::fabs(rng.next()), c = rng.next();
        Vec3 direction(a, b, c);
        if (!normalise(direction))
            direction = {0, 1, 0}; // three exact zeros: practically never, but no NaN
        // Maps a draw in [−1, 1) onto [0, 1): −1 gives r = 0.55·radiusScale, a draw near 1 gives
        // nearly radiusScale.
        const float unit = (rng.next() + 1.0f) * 0.5f;
        const float r = (unit * 0.45f + 0.55f) * radiusScale;
        out.push_back(makeSeed(centre + r * direction, birth, 32.0f * direction, death));
    }
}

void seedPath(std::vector<ParticleSeed>& out, Envelope* const path[3])
{
    seedPath(out, path, nullptr);
}

namespace {

// The trail sampling both path seeders share: one sample per 1/64 time unit from t0, framed with
// PathFrame (start frame from t0 and t0 + step), one angle θ per sample from a fresh generator.
template <class PointAt, class Emit>
void walkTrail(float t0, float t1, PointAt pointAt, Emit emit)
{
    // Truncated sample count: t0 = 0, t1 = 2.5 gives 160 samples with step 1/64; t1 = 2.51 still
    // gives 160 with a slightly longer step. Samples run from t0 to t1 − step, so t1 itself is
    // never sampled.
    const int32_t n = int32_t((t1 - t0) * 64);
    // Spans shorter than 1/64, or with t1 before t0, emit nothing.
    if (n <= 0)
        return;
    const float step = (t1 - t0) / n;
    PathFrame frame;
    // The first frame needs a second point one step ahead; later samples advance from the previous
    // point.
    frame.start(pointAt(t0), pointAt(t0 + step));
    Rng rng(171717);
    for (int32_t i = 0; i < n; ++i) {
        const float t = t0 + i * step;
        if (i > 0)
            frame.advance(pointAt(t));
        // With draws in [−1, 1), θ lies in [−π, π).
        emit(frame, t, rng.next() * 3.1415927f);
    }
}

} // namespace

void seedPath(std::vector<ParticleSeed>& out, Envelope* const path[3], Node* parent)
{
    // A path whose x envelope has no keys emits nothing.
    const EnvelopeKey* first = path[0]->getFirstKey();
    if (!first)
        return;
    walkTrail(first->time, path[0]->getLastKey()->time,
              [&](float t) { return pathPoint(path, parent, t); },
              [&](const PathFrame& frame, float t, float theta) {
                  const float c = std::cos(theta), s = std::sin(theta);
                  // (c − s, c + s) is the diagonal u + v rotated by θ across the path.
                  Vec3 e = (c - s) * frame.u + (c + s) * frame.v;
                  normalise(e); // length √2 before: U and V are orthonormal
                  out.push_back(makeSeed(frame.point + 0.3f * e, t, 4.0f * e, t + 8));
              });
}

void seedWormPath(std::vector<ParticleSeed>& out, EnvelopeWormFunctor& path,
                  const Superformula& shape)
{
    const EnvelopeKey* first = path.x->getFirstKey();
    if (!first)
        return;
    walkTrail(first->time, path.x->getLastKey()->time, [&](float t) { return path.position(t); },
              [&](const PathFrame& frame, float t, float theta) {
                  float sx, sy;
                  shape.point(theta, sx, sy);
                  // Profile y goes onto U and x onto V, the same mapping ShapeExtrude uses for
                  // ring positions, so offsets match the tube's cross-section.
                  Vec3 e = sy * frame.u + sx * frame.v;
                  if (!normalise(e))
                      e = frame.v; // a collapsed profile point still needs a direction
                  out.push_back(makeSeed(frame.point + 0.03f * e, t, e, t + 8));
              });
}

ParticleTrail::ParticleTrail(int32_t emitters) : slots(size_t(std::max(emitters, 0)), 0)
{
    // this-> picks the emitters() method over the shadowing parameter, so the count is the clamped
    // one; zero emitters leave records empty.
    system->allocateRecords(ringSize * this->emitters());
}

void ParticleTrail::age(float dt)
{
    // A ring record's birth field holds its remaining life (see ParticleRecord).
    for (ParticleRecord& record : system->records) {
        // A fresh record (life 1, size 32) reaches life 0 after 0.125 time units, by then size 34;
        // life keeps falling below 0, since nothing clamps it.
        record.size += 16 * dt;
        record.birth -= 8 * dt;
    }
}

void ParticleTrail::emit(int32_t emitter, const Vec3& position)
{
    // Out-of-range emitters are ignored, so the indexing below stays inside the records.
    if (emitter < 0 || emitter >= emitters())
        return;
    int32_t& slot = slots[size_t(emitter)];
    // Emitter 2 at slot 5 writes record 2·128 + 5 = 261.
    ParticleRecord& fresh = system->records[size_t(emitter * ringSize + slot)];
    // Resetting first clears every field the slot's previous particle left, such as size and life.
    fresh = ParticleRecord();
    fresh.position = position;
    fresh.size = 32.0f;
    fresh.birth = 1.0f; // a whole life
    // Slot 127 wraps to 0, overwriting that emitter's oldest particle.
    slot = (slot + 1) % ringSize;
}
