// The scene table: one row per part, each writing its scene file and cache over the built town.
// The intro, the metaballs, the clock and the robot so far; the tech part joins it when its
// generator comes.
#include "ClockScene.h"
#include "IntroScene.h"
#include "MetaScene.h"
#include "RobotScene.h"
#include "SceneAuthoring.h"

namespace tools {

const std::vector<SceneAsset>& sceneAssets()
{
    static const std::vector<SceneAsset> assets = {
        {"intro", introContent},
        {"metascene", metaContent},
        {"clockscene", clockContent},
        {"roboylscene", robotContent},
    };
    return assets;
}

} // namespace tools
