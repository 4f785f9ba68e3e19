// The effects' per-frame rewrites at the sizes the scenes use, built once and stepped frame by
// frame: the intro's worm (16 sides, 96 rings), a clock wave of tubes (the 9-point profile at 12
// rings a unit), the robot's tentacles (64 points a strand) and a robot trail (128 records).
// Shared by the rewrite tests and the benchmark, so both speak of the same work. Needs a
// current GL context. Header only, so the benchmark needs no test library.
#pragma once

#include "EffectFixtures.h"

#include "effects/Flagellum.h"
#include "effects/ParticleSystem.h"
#include "effects/ShapeExtrude.h"
#include "effects/Worm.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace effectrewrites {

// One effect's frame: everything the scene does to it in update(), from the CPU work to the
// upload, taking the scene time; and the same CPU work written into plain memory instead of the
// mapped buffer (what the frame costs before the driver).
struct Rewrite {
    std::string name;
    std::function<void(float time)> frame;
    std::function<void(float time)> write;
    std::shared_ptr<void> owner; // keeps the effect and the plain memory alive
};

// Plain memory the size of a mesh's vertex buffer, owned with the effect.
template <class Effect>
struct WithMemory {
    Ref<Effect> effect{new Effect};
    std::vector<float> memory;
};

// The intro's worm: superformula circle of scale 0.025, 16 sides, 12 rings a unit, 8 long, its
// head crawling a winding path; every frame shows all 96 rings.
inline Rewrite worm()
{
    auto made = std::make_shared<WithMemory<Worm>>();
    Worm& w = *made->effect;
    w.setShape(1, 1, 1, 1, 1, 1, 0.025f);
    w.sides = 16;
    w.ringsPerUnit = 12;
    w.setTiling(1, 4);
    w.path = new FunctionWormPath([](float t) {
        return Vec3(10 * std::cos(0.3f * t), 2 + std::sin(t), 10 * std::sin(0.2f * t));
    });
    w.create(8);
    made->memory.resize(size_t(w.vertexCapacity()) * 8);
    float* memory = made->memory.data();
    return {"worm (16 sides, 96 rings)", [&w](float t) { w.update(8, t); },
            [&w, memory](float t) { w.writeVertices(8, t, memory); }, made};
}

// A clock wave: `tubes` tubes of the clock scene's 9-point profile at 12 rings a unit, each
// with an 8-beat window, all growing together (the scene rewrites every segment of the
// animating wave each frame).
inline Rewrite extrusion(int tubes = 4)
{
    auto made = std::make_shared<WithMemory<ShapeExtrude>>();
    ShapeExtrude& e = *made->effect;
    e.ringsPerUnit = 12;
    e.setTiling(1.0f, 0.25f);
    for (int tube = 0; tube < tubes; ++tube) {
        if (tube == 0)
            addClockProfile(e);
        else
            e.copyFirstProfile();
        const float phase = 1.7f * float(tube);
        e.addSegment(new FunctionShapePath(
                         [phase](float t) {
                             return Vec3(4 * std::cos(0.5f * t + phase), 10 + 0.5f * t,
                                         4 * std::sin(0.5f * t + phase));
                         },
                         0.05f),
                     0, 8);
    }
    e.build();
    made->memory.resize(size_t(e.vertexCount) * ShapeExtrude::floatsPerVertex);
    float* memory = made->memory.data();
    return {"extrusion (" + std::to_string(tubes) + " tubes, 9 points, 96 rings each)",
            [&e](float t) {
                e.map();
                e.update(std::fmod(t, 8.0f));
                e.unmap();
            },
            [&e, memory](float t) { e.writeAll(std::fmod(t, 8.0f), memory); }, made};
}

// The robot's tentacles: `strands` strands of 64 points, segment 0.5, half width 0.1, pushed out
// of a sphere of radius 2 round the body; each frame steers every head and rebuilds the
// ribbons.
inline Rewrite flagellum(int strands = 4)
{
    struct Tentacles : WithMemory<Flagellum> {
        std::vector<Vec3> previous;
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

        void steer(float t)
        {
            for (int i = 0; i < int(effect->strands.size()); ++i) {
                const Vec3 head = headAt(i, t);
                effect->setHead(i, head, strandDirection(head, previous[size_t(i)], world, t, 0.5f));
                previous[size_t(i)] = head;
            }
        }
        static Vec3 headAt(int i, float t)
        {
            return Vec3(3 * std::cos(0.7f * t + float(i)), 1.5f + 0.3f * float(i),
                        3 * std::sin(0.5f * t));
        }
    };
    auto made = std::make_shared<Tentacles>();
    Flagellum& f = *made->effect;
    f.create(strands, 64);
    f.sphereRadius = 2;
    for (int i = 0; i < strands; ++i) {
        f.initStrand(i, Vec3(0, -1, 0), Tentacles::headAt(i, 0), 0.5f, 0.1f);
        made->previous.push_back(Tentacles::headAt(i, 0));
    }
    f.createMesh();
    made->memory.resize(size_t(f.vertexCount()) * Flagellum::floatsPerVertex);
    Tentacles& state = *made;
    return {"flagellum (" + std::to_string(strands) + " strands of 64 points)",
            [&state](float t) {
                state.steer(t);
                state.effect->update();
            },
            [&state](float t) {
                state.steer(t);
                state.effect->writeRibbons(state.memory.data());
            },
            made};
}

// A robot trail: 128 records aged every frame, one emitted, the whole ring uploaded.
inline Rewrite trail()
{
    auto made = std::make_shared<ParticleTrail>();
    made->system->allocate(ParticleTrail::ringSize);
    ParticleTrail& ring = *made;
    const auto emit = [&ring](float t) {
        ring.age(1.0f / 60);
        ring.emit(0, Vec3(std::cos(t), 1, std::sin(t)));
    };
    return {"trail (128 records)",
            [&ring, emit](float t) {
                emit(t);
                ring.system->upload();
            },
            emit, made};
}

} // namespace effectrewrites
