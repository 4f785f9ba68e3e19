// Fuzz target: the LightWave scene reader over arbitrary text, then what a demo part does with
// the items (transforms, controllers, cameras) evaluated at a few times. Besides the sanitizers'
// findings it checks the loader's promise that item links form a forest.
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "scene/Camera.h"
#include "scene/Node.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void checkLinks(const std::vector<SceneItem>& items)
{
    size_t linked = 0;
    for (const SceneItem& item : items) {
        size_t steps = 0;
        for (const SceneItem* a = &item; a; a = a->parentItem)
            if (++steps > items.size())
                __builtin_trap(); // a parent chain that does not end
        linked += item.parentItem != nullptr;
    }
    size_t listed = 0;
    for (const SceneItem& item : items)
        for (const SceneItem* child = item.firstChildItem; child; child = child->nextSiblingItem) {
            if (child->parentItem != &item || ++listed > linked)
                __builtin_trap(); // a child list that lies or runs in a circle
        }
    if (listed != linked)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ref<LightwaveSceneLoader> loader = new LightwaveSceneLoader(100.0f);
    if (!loader->openFromText(reinterpret_cast<const char*>(data), size, "fuzz"))
        return loader->getItems().empty() ? 0 : (__builtin_trap(), 0);
    const std::vector<SceneItem>& items = loader->getItems();
    checkLinks(items);
    // Every item is found by its name, as the first item of that name (the first 32 and the last:
    // a file of thousands of items would make every input slow).
    for (size_t i = 0; i < items.size(); i = (i + 1 == 32 && items.size() > 33) ? items.size() - 1 : i + 1) {
        const int32_t found = loader->findItem(items[i].name);
        if (found < 0 || found > static_cast<int32_t>(i) || items[size_t(found)].name != items[i].name)
            __builtin_trap();
        for (int32_t earlier = 0; earlier < found; ++earlier)
            if (items[size_t(earlier)].name == items[i].name)
                __builtin_trap();
    }

    const float times[] = {0.0f, 2.5f, -1.0f, 1000.0f};
    for (const SceneItem& item : items) {
        Ref<Group> node = new Group();
        loader->applyItem(node.get(), item, true);
        for (float t : times)
            node->update(t);
    }
    Ref<Group> anchor = new Group();
    std::vector<Ref<Camera>> cameras;
    loader->createCameras(anchor.get(), cameras, 34.0f, 0.1f, 512.0f);
    for (const Ref<Camera>& camera : cameras)
        for (float t : times)
            camera->update(t);
    return 0;
}
