// The scene table: one row per part, each writing its scene file and cache over the built town.
// The intro and the metaballs so far; the clock, the robot and the tech part join it as their
// generators come.
#include "IntroScene.h"
#include "MetaScene.h"
#include "SceneAuthoring.h"

namespace tools {

const std::vector<SceneAsset>& sceneAssets()
{
    static const std::vector<SceneAsset> assets = {
        {"intro", introContent},
        {"metascene", metaContent},
    };
    return assets;
}

} // namespace tools
