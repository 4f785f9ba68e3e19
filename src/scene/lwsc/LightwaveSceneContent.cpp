// LightwaveSceneLoader, the nodes that reach for render content: lights (projective ones take a
// registry texture) and the object range that draws mesh parts. Node links come from the item
// links made when the file was read, which form a forest, so the node tree built here can hold
// no cycle that updating or drawing would follow forever.
#include "scene/lwsc/LightwaveSceneLoader.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/Texture2D.h"
#include "scene/Controller.h"
#include "scene/Light.h"
#include "scene/Model.h"

namespace {

constexpr float radiansToDegrees = 57.29578f;
// The one demo part that builds an object range uses these seventeen items.
constexpr int32_t firstRangeItem = 19;
constexpr int32_t lastRangeItem = 35;

// Width over height of a projected image. Only 2-D textures carry a size for this; anything
// else (and a texture not created yet, height 0) projects square.
float aspectOf(Texture* texture)
{
    const Texture2D* image = dynamic_cast<const Texture2D*>(texture);
    if (!image || image->height <= 0)
        return 1.0f;
    return static_cast<float>(image->width) / static_cast<float>(image->height);
}

Light* makeLight(const SceneItem& item, Texture* defaultTexture, Texture* alternateTexture)
{
    const float* color = item.lightColor;
    const float intensity = item.lightIntensity;
    const float range = item.lightRange;
    switch (item.lightType) {
    case 0:
        return new DirectionalLight(color, intensity);
    case 1:
        return new PointLight(color, intensity, range);
    case 2:
        return new SpotLight(color, intensity, range, item.coneAngle, item.edgeAngle);
    case 3:
        return new LinearLight(color, intensity, range, range * 0.5f);
    case 5: {
        Texture* texture = nullptr;
        if (!item.projectionImage.empty())
            texture = textureRegistry().find(item.projectionImage);
        if (!texture)
            texture = defaultTexture;
        return new ProjectiveLight(color, intensity, range * 1.5f, item.coneAngle * radiansToDegrees,
                                   item.coneAngle, item.edgeAngle,
                                   texture ? aspectOf(texture) : 1.0f, texture);
    }
    case 6:
        return new ProjectiveLight(color, intensity, range * 1.5f, item.coneAngle * radiansToDegrees,
                                   item.coneAngle, item.edgeAngle, 1.0f, alternateTexture);
    default:
        return nullptr;
    }
}

} // namespace

bool LightwaveSceneLoader::createLights(Node* anchor) const
{
    if (items.empty() || !anchor)
        return false;
    for (const SceneItem& item : items) {
        // Lights with a parent are the demo parts' to place.
        if (item.itemKind != ItemLight || item.parentId != -1)
            continue;
        Ref<Light> light = makeLight(item, defaultProjectionTexture.get(),
                                     alternateProjectionTexture.get());
        if (!light)
            continue;
        applyItem(light.get(), item, true);
        light->transform.flags &= ~static_cast<uint32_t>(UseScale);
        if (item.intensityEnvelope)
            light->addController(new LightIntensityController(item.intensityEnvelope.get()));
        addSibling(anchor, light.get(), true);
    }
    return true;
}

bool LightwaveSceneLoader::createObjectRange(Node* root, const std::vector<DrawRange>& parts) const
{
    if (items.empty() || !root)
        return false;
    const int32_t itemCount = static_cast<int32_t>(items.size());
    if (itemCount <= lastRangeItem) {
        Log::instance()->printf("LightwaveSceneLoader::createObjectRange: the scene has %d items, "
                                "the range needs %d",
                                itemCount, lastRangeItem + 1);
        return false;
    }
    // Checked before anything is built, so a refused range leaves root as it was.
    const int32_t partCount = static_cast<int32_t>(parts.size());
    for (int32_t i = firstRangeItem; i <= lastRangeItem; ++i) {
        const SceneItem& item = items[i];
        if (item.itemKind == ItemObjectLayer && (item.layer < 1 || item.layer > partCount)) {
            Log::instance()->printf("LightwaveSceneLoader::createObjectRange: item \"%s\" draws "
                                    "layer %d, the model has %d parts",
                                    item.name.c_str(), item.layer, partCount);
            return false;
        }
    }

    Ref<Node> nodes[lastRangeItem - firstRangeItem + 1];
    for (int32_t i = firstRangeItem; i <= lastRangeItem; ++i) {
        const SceneItem& item = items[i];
        Ref<Node> node;
        if (item.itemKind == ItemObjectLayer)
            node = new SubModel(parts[item.layer - 1]);
        else
            node = new Group();
        node->layerMask = 0;
        if (item.dissolve)
            node->addController(new ObjectDissolveController(item.dissolve.get()));
        applyItem(node.get(), item, true);
        nodes[i - firstRangeItem] = node;
    }
    for (int32_t i = firstRangeItem; i <= lastRangeItem; ++i) {
        // The linked parent, not the raw id: an id that names no item, or one that would close a
        // cycle, was left unlinked when the file was read, and such a node hangs under root.
        const SceneItem* parentItem = items[i].parentItem;
        const int32_t parentIndex = parentItem ? static_cast<int32_t>(parentItem - items.data()) : -1;
        Node* parent = parentIndex >= firstRangeItem && parentIndex <= lastRangeItem
                           ? nodes[parentIndex - firstRangeItem].get()
                           : root;
        Node* node = nodes[i - firstRangeItem].get();
        if (parent->firstChild)
            addSibling(parent->firstChild.get(), node, false);
        else
            setFirstChild(parent, node);
    }
    return true;
}
