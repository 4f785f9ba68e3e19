// Scene::update over a town-sized tree: a few thousand nodes, a quarter of them animated by
// position and rotation controllers, the rest static and cached. Prints the cost per node.
#include "scene/Controller.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

namespace {

Ref<Envelope> swing(float amplitude)
{
    Ref<Envelope> e = new Envelope();
    for (int i = 0; i < 4; ++i) {
        EnvelopeKey* key = new EnvelopeKey();
        key->time = static_cast<float>(i) * 10.0f;
        key->value = (i % 2 ? amplitude : -amplitude);
        key->shape = 0; // TCB, the scene files' usual shape
        e->addKey(key);
    }
    e->postBehavior = 2;
    return e;
}

// groups of (animated parent + 3 static children), chained under one root
Ref<Scene> buildTown(int groups)
{
    Ref<Scene> scene = new Scene(new Group());
    Ref<Envelope> x = swing(5), y = swing(1), angle = swing(0.5f);
    for (int g = 0; g < groups; ++g) {
        Ref<Node> parent = new Group();
        parent->transform.flags = UsePosition | UseRotation | Animated;
        parent->addController(new PositionRotationController(x.get(), y.get(), x.get(),
                                                              angle.get(), angle.get(), angle.get()));
        addChild(scene->root.get(), parent.get(), true);
        for (int c = 0; c < 3; ++c) {
            Ref<Node> child = new Group();
            child->transform.flags = UsePosition | UseScale;
            child->transform.position[0] = static_cast<float>(c);
            addChild(parent.get(), child.get(), true);
        }
    }
    return scene;
}

void SceneUpdate(benchmark::State& state)
{
    const int groups = static_cast<int>(state.range(0));
    Ref<Scene> scene = buildTown(groups);
    scene->cacheStaticTransforms();
    float time = 0;
    for (auto _ : state) {
        scene->update(time);
        time += 0.016f;
    }
    const int nodes = 1 + groups * 4;
    state.counters["nodes"] = nodes;
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * nodes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(SceneUpdate)->Arg(256)->Arg(1024);
