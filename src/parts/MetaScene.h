// The metaballs (beats 100 to 148): a blob of liquid copper flows through the town. Every ball
// is an animated null of the scene file ("MetaBall..."), pulsing around the size its x scale
// gives; the field, decayed from the frame before by the cache's envelope, is polygonised by the
// cube grid each frame around the "CubeGrid" item and lit like any other surface.
#pragma once

#include "core/Vec3.h"
#include "effects/CubeGrid.h"
#include "parts/DemoScene.h"

#include <vector>

class MetaScene : public DemoScene {
public:
    MetaScene();
    void terminate() override;
    // Replays the field from the part's first frame: with a decay above 0 a frame's surface
    // holds every earlier frame's balls.
    void catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame) override;

    // One ball as a frame adds it: relative to the grid's centre, its pulse applied.
    struct Ball {
        Vec3 centre;
        float strength = 0, radius = 0;
    };
    // Decays the field and adds every ball at time: what a frame does before polygonising.
    void stepField(float time);
    // The balls stepField adds at time, in order, into out (at most capacity of them; answers
    // how many there are), the grid's centre moved to time first. For replaying the part's
    // frames elsewhere.
    int32_t frameBalls(float time, Ball* out, int32_t capacity);
    // The size factor of ball i at time (its pulse around the x scale), given its place
    // relative to the grid's centre.
    static float pulse(int32_t index, float time, float height, float scaleX);

    Ref<Material> gridMaterial;
    Ref<Envelope> decay;
    Ref<CubeGrid> grid;
    Ref<CubeGridDrawable> gridDrawable;
    std::vector<Ref<Node>> balls; // outside the tree: updated here, never drawn
    float uvwScale[3] = {1.0f, 1.0f, 1.0f};
    float ballStrength = 1.0f;
    float ballRadius = 1.0f;

protected:
    // Every ball switched on at time, in list order, with the ball nodes updated to it.
    template <class Add>
    void forEachBall(float time, Add add);
    bool readSceneBlocks(InputStream& stream) override;
    bool writeSceneBlocks(OutputStream& stream) override;
    bool createContent(Group* root, const LightwaveSceneLoader& loader) override;
    void updateContent(float time, float frameTime) override;
};
