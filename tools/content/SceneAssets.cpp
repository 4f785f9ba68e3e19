// The scene table: one row per part, each writing its scene file and cache over the built town.
// The intro, the metaballs, the clock, the robot and the tech part, in song order.
#include "ClockScene.h"
#include "IntroScene.h"
#include "MetaScene.h"
#include "RobotScene.h"
#include "SceneAuthoring.h"
#include "TechScene.h"

namespace tools {

const std::vector<SceneAsset>& sceneAssets()
{
    static const std::vector<SceneAsset> assets = {
        {"intro", introContent},
        {"metascene", metaContent},
        {"clockscene", clockContent},
        {"roboylscene", robotContent},
        {"techscene", techContent},
    };
    return assets;
}

} // namespace tools
