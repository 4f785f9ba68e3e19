// The scene table: one row per part, each writing its scene file and cache over the built town.
// Today only the intro; the metaballs, the clock, the robot and the tech part join it as their
// generators come.
#include "IntroScene.h"
#include "SceneAuthoring.h"

namespace tools {

const std::vector<SceneAsset>& sceneAssets()
{
    static const std::vector<SceneAsset> assets = {
        {"intro", introContent},
    };
    return assets;
}

} // namespace tools
