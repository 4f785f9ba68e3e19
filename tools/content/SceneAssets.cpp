// The scene table: one row per part, each writing its scene file and cache over the built town.
// The intro, the metaballs and the clock so far; the robot and the tech part join it as their
// generators come.
#include "ClockScene.h"
#include "IntroScene.h"
#include "MetaScene.h"
#include "SceneAuthoring.h"

namespace tools {

const std::vector<SceneAsset>& sceneAssets()
{
    static const std::vector<SceneAsset> assets = {
        {"intro", introContent},
        {"metascene", metaContent},
        {"clockscene", clockContent},
    };
    return assets;
}

} // namespace tools
