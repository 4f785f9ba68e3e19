// MetaScene: the cube grid under its copper material, the balls from the scene file, the field
// stepped and polygonised every frame.
#include "parts/MetaScene.h"

#include "core/Stream.h"
#include "rend/VertexArrayObject.h"
#include "runtime/FrameGrid.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <cmath>

namespace {

const float gridSize = 16.0f;
const float isoLevel = 1.0f;

} // namespace

MetaScene::MetaScene() : DemoScene("metascene") {}

void MetaScene::terminate()
{
    balls.clear();
    gridDrawable = nullptr;
    grid = nullptr;
    gridMaterial = nullptr;
    decay = nullptr;
    DemoScene::terminate();
}

// Fields are read in the order writeSceneBlocks writes them: three uvw scales, strength, radius,
// then the decay envelope.
bool MetaScene::readSceneBlocks(InputStream& stream)
{
    // Taken only when every block reads: a short file leaves the scene as it was.
    float scale[3], strength, radius;
    Ref<Envelope> envelope = new Envelope();
    if (!stream.readFloat(scale[0]) || !stream.readFloat(scale[1]) || !stream.readFloat(scale[2])
        || !stream.readFloat(strength) || !stream.readFloat(radius) || !envelope->read(stream))
        return false;
    std::copy(scale, scale + 3, uvwScale);
    ballStrength = strength;
    ballRadius = radius;
    decay = envelope;
    return true;
}

// Without a decay envelope nothing is written and the call fails. The five floats are written
// unchecked, so only the envelope's write decides the result.
bool MetaScene::writeSceneBlocks(OutputStream& stream)
{
    if (!decay)
        return false;
    for (float value : {uvwScale[0], uvwScale[1], uvwScale[2], ballStrength, ballRadius})
        stream.writeFloat(value);
    return decay->write(stream);
}

bool MetaScene::createContent(Group* root, const LightwaveSceneLoader& loader)
{
    // uvwScale goes into the material here, so its value at this point is the one the grid keeps.
    gridMaterial = detailMaterial("qlx/cubegrid", "con006-diff", "con006-spec", "con006-dot3",
                                  "con006-spec", uvwScale);
    if (!gridMaterial)
        return false;
    grid = new CubeGrid();
    if (!grid->create(gridSize)) {
        log("unable to create the cube grid");
        return false;
    }
    // The grid draws from its vertex buffer alone; no index buffer is passed.
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        gridMaterial->program.get(), grid->vertexBuffer.get(), nullptr);
    if (!array) {
        log("unable to build the cube grid's vertex array");
        return false;
    }
    Ref<VAOModel> model = new VAOModel(array.get());
    gridDrawable = new CubeGridDrawable(grid.get());
    // The chain runs root, then material, then vertex-array model, then grid drawable.
    addChild(root, gridMaterial.get(), true);
    addChild(gridMaterial.get(), model.get(), true);
    addChild(model.get(), gridDrawable.get(), true);

    // Every item with "MetaBall" in its name becomes a ball, and that test comes first, so a name
    // holding both words counts as a ball. Only the first "CubeGrid" item places the grid.
    bool placed = false;
    for (const SceneItem& item : loader.getItems()) {
        if (item.name.find("MetaBall") != std::string::npos) {
            Ref<Node> ball = new Group();
            loader.applyItem(ball.get(), item, true);
            balls.push_back(ball);
        } else if (!placed && item.name.find("CubeGrid") != std::string::npos) {
            // The grid follows the item's position only: balls are placed relative to it
            // unturned and unscaled.
            loader.applyItem(gridDrawable.get(), item, true);
            // Set after applyItem, so the flags applyItem left are replaced by position-only
            // animation.
            gridDrawable->transform.flags = UsePosition | Animated;
            placed = true;
        }
    }
    // Neither missing item fails the part; each is only logged.
    if (!placed)
        log("the scene file has no CubeGrid item; the grid stays at the origin");
    if (balls.empty())
        log("the scene file has no MetaBall item");
    return true;
}

// u lies in [-1, 1], so the pulse frequency lies between 1 and 3, and the result swings 0.2 either
// side of scaleX. For index 0, u is 0 and the frequency is 2; at time 1 with height 0 that gives
// sin(2)·0.2 + scaleX, about scaleX + 0.182.
float MetaScene::pulse(int32_t index, float time, float height, float scaleX)
{
    const float u = std::sin(static_cast<float>(index) / 9.0f);
    return std::sin(time * ((u * 0.5f + 0.5f) * 2.0f + 1.0f) + height) * 0.2f + scaleX;
}

template <class Add>
void MetaScene::forEachBall(float time, Add add)
{
    // The grid's world position is read once per call; frameBalls and catchUp update gridDrawable
    // to time before they get here.
    const float* centre = gridDrawable->transform.worldPosition;
    for (size_t i = 0; i < balls.size(); ++i) {
        Node* ball = balls[i].get();
        // The ball nodes are not in the scene tree, so nothing else updates them.
        updateSubtree(ball, time);
        const float scaleX = ball->transform.scale[0];
        // Switched off from the frame its x scale reaches 0.
        if (!(scaleX > 0.0f))
            continue;
        const float* at = ball->transform.worldPosition;
        const Vec3 offset(at[0] - centre[0], at[1] - centre[1], at[2] - centre[2]);
        // The ball's height relative to the grid, offset.y, shifts its pulse's phase.
        const float v = pulse(static_cast<int32_t>(i), time, offset.y, scaleX);
        // The same pulse factor scales both strength and radius.
        add(Ball{offset, ballStrength * v, ballRadius * v});
    }
}

void MetaScene::stepField(float time)
{
    // Each frame first scales the existing field by the decay envelope's value at time, or by 0
    // when no envelope was read, and then adds this frame's balls.
    grid->scale(decay ? decay->evaluate(time) : 0.0f);
    forEachBall(time, [this](const Ball& ball) {
        grid->addBall(ball.centre, ball.strength, ball.radius);
    });
}

// The return value counts every ball that is switched on, even past capacity, so a caller can
// detect truncation. With capacity 4 and 6 balls on, 4 are written and 6 is returned.
int32_t MetaScene::frameBalls(float time, Ball* out, int32_t capacity)
{
    updateSubtree(gridDrawable.get(), time);
    int32_t count = 0;
    forEachBall(time, [&](const Ball& ball) {
        if (count < capacity)
            out[count] = ball;
        ++count;
    });
    return count;
}

void MetaScene::updateContent(float time, float)
{
    if (!grid)
        return;
    stepField(time);
    // When map fails, polygonise is skipped and the surface from the previous frame stays.
    if (grid->map()) {
        grid->polygonise(isoLevel);
        grid->unmap();
    }
}

// Replays frames first to frame - 1 only; the update for frame itself takes the last step and
// polygonises.
void MetaScene::catchUp(Device* device, const FrameGrid& frames, int64_t first, int64_t frame)
{
    DemoScene::catchUp(device, frames, first, frame);
    if (!grid)
        return;
    // The grid's centre at each replayed frame, as the scene's update would have it.
    grid->scale(0.0f);
    for (int64_t f = first; f < frame; ++f) {
        const float time = frames.beat(f);
        updateSubtree(gridDrawable.get(), time);
        stepField(time);
    }
}
