// PartTable: the rows, in song order; each part's span ends where the next one's begins.
#include "parts/PartTable.h"

#include "parts/ClockScene.h"
#include "parts/Intro.h"
#include "parts/MetaScene.h"
#include "parts/TechScene.h"
#include "parts/ZidovaScene.h"

namespace {

template <class PartClass>
DemoScene* create()
{
    return new PartClass();
}

} // namespace

const std::vector<PartRow>& partTable()
{
    static const std::vector<PartRow> rows = {
        {"Intro", "intro", create<Intro>, 0.0f, 100.0f},
        {"MetaScene", "metascene", create<MetaScene>, 100.0f, 148.0f},
        {"ClockScene", "clockscene", create<ClockScene>, 148.0f, 216.0f},
        {"ZidovaScene", "roboylscene", create<ZidovaScene>, 216.0f, 256.0f},
        {"TechScene", "techscene", create<TechScene>, 256.0f, 335.9f},
    };
    return rows;
}
