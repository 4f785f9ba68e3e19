// CPU-seeded particles: the 48-byte record the particle programs read, the system that holds a
// scene's records, the seeders that decide every particle's whole life at set-up (bursts, path
// and worm trails) and the robot's per-frame trail ring. Seeders draw from local generators
// with fixed seeds, so a scene is the same every run.
#pragma once

#include "core/Object.h"
#include "effects/EffectMath.h"
#include "rend/BufferObject.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class Envelope;
class EnvelopeWormFunctor;
class Node;
struct Superformula;

// One particle as the particle and rain programs read it: uploaded as-is and read as four
// 3-float attributes by byte offset, so the layout is fixed (checked below). Seeded systems leave
// phase and speed 0; the trail ring keeps its remaining life in birth and leaves death 0.
struct ParticleRecord {
    Vec3 position;   // POSITION: start position (rain: the top of the fall)
    Vec3 velocity;   // NORMAL (rain: direction of fall per unit of height)
    float phase = 0; // COLOR.x, rain: height already fallen at birth
    float speed = 0; // COLOR.y, rain: fall speed per beat
    float spare = 0; // COLOR.z, always 0
    float size = 0;  // TANGENT.x: sprite size in centimetres
    float birth = 0; // TANGENT.y: birth time
    float death = 0; // TANGENT.z: death time
};
static_assert(sizeof(ParticleRecord) == 48, "the particle programs read 48-byte records");
static_assert(std::is_trivially_copyable_v<ParticleRecord>, "records are copied into the buffer");
static_assert(offsetof(ParticleRecord, position) == 0 && offsetof(ParticleRecord, velocity) == 12
                  && offsetof(ParticleRecord, phase) == 24 && offsetof(ParticleRecord, speed) == 28
                  && offsetof(ParticleRecord, spare) == 32 && offsetof(ParticleRecord, size) == 36
                  && offsetof(ParticleRecord, birth) == 40 && offsetof(ParticleRecord, death) == 44,
              "the programs read each field at this byte offset");

// (position, birth time) and (velocity, death time).
struct ParticleSeed {
    float position[4];
    float velocity[4];
};

class ParticleSystem : public Object {
public:
    // allocateRecords(n), then a stream-draw vertex buffer of n records with the record's four
    // 3-float attributes (POSITION, NORMAL, COLOR, TANGENT). n <= 0 does nothing.
    void allocate(int32_t n);
    // n records, all zero, and the draw record for n points; n <= 0 changes nothing. The CPU
    // half of allocate, for code and tests without a context.
    void allocateRecords(int32_t n);
    // The records into the buffer through one write-only map; nothing without a buffer.
    void upload();
    // allocateRecords(seeds), and record i takes seed i's position, velocity, birth and death
    // and the given size (12 in the clock scene, 24 in the intro).
    void fillFromSeeds(const std::vector<ParticleSeed>& seeds, float size);

    int32_t count() const { return int32_t(records.size()); }

    std::vector<ParticleRecord> records;
    Ref<VertexBuffer> buffer;
    int32_t bufferCapacity = 0; // records the buffer holds
    // first 0, count, count, lowest vertex 0, highest vertex count − 1, PrimitivePoints
    int32_t range[6] = {0, 0, 0, 0, 0, 0};
};

// A new system with one record per seed, uploaded (makeParticles of the scenes).
Ref<ParticleSystem> makeParticles(const std::vector<ParticleSeed>& seeds, float size);

// n particles on the upper half of a shell round centre, flying outward at speed 32. Distance
// from the centre: (0.55 + 0.45·w)·radiusScale with w uniform in [0, 1) from one draw, so a
// shell of [0.55, 1)·radiusScale (w taken as the raw draw in [−1, 1) would reach in to 0.1).
void seedBurst(std::vector<ParticleSeed>& out, int32_t n, float radiusScale, float birth,
               float death, const Vec3& centre);

// One particle per 1/64 time unit along the path (x, y, z) between the first and last key of
// x, each born on the path, offset 0.3 and flying at speed 4 across it, living 8 time units.
// With a parent, the parent is updated at each sample time and carries the point.
void seedPath(std::vector<ParticleSeed>& out, Envelope* const path[3]);
void seedPath(std::vector<ParticleSeed>& out, Envelope* const path[3], Node* parent);

// The worm's trail: the same sampling and frame along the worm's path (between the first and
// last key of its x envelope), the offset direction taken from the worm's profile point at the
// drawn angle, 0.03 off the path centre line, flying at unit speed, living 8 time units.
void seedWormPath(std::vector<ParticleSeed>& out, EnvelopeWormFunctor& path,
                  const Superformula& shape);

// The robot's trails: one system holding a ring of 128 records per emitter, emitter i's at
// records [128·i, 128·i + 128). Every frame all records age (size grows by 16·dt, life drops by
// 8·dt); while emitting, each emitter writes a fresh particle at the slot after its last one.
// Records are never cleared: an old one fades by its life. The scene creates the buffer
// (system->allocate(ringSize · emitters)) and uploads the whole system once a frame, after
// every emitter has written.
class ParticleTrail {
public:
    static constexpr int32_t ringSize = 128;

    // Rings for emitters (none below one), all records zero.
    explicit ParticleTrail(int32_t emitters = 1);

    // Every record of every ring; touches only the records.
    void age(float dt);
    // A fresh particle at position in the emitter's ring; nothing for an emitter it lacks.
    void emit(int32_t emitter, const Vec3& position);

    int32_t emitters() const { return int32_t(slots.size()); }

    Ref<ParticleSystem> system{new ParticleSystem};
    std::vector<int32_t> slots; // per emitter: where its next particle goes
};
