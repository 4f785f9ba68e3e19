// What the content tests of the parts share: the built town as heights to check a layout
// against, and a part's shots walked beat by beat as its cache cuts between the cameras, with the
// questions asked of every frame (does the camera meet the town, is a point in the picture).
#pragma once

#include "TownHeights.h"
#include "core/Vec3.h"
#include "scene/Camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class Envelope;
class LightwaveSceneLoader;

// The built town mesh ("models/scene.rmzh" of the content set) as heights; null when it does not
// load.
std::unique_ptr<tools::TownHeights> builtTownHeights();

// The camera-select envelope picks camera 0 from the part's first beat and camera k + 1 from
// cuts[k], switching exactly on each cut's beat.
::testing::AssertionResult cutsLandOnTheirBeats(const Envelope& select, float firstBeat,
                                                const std::vector<float>& cuts);

class ShotWalk {
public:
    // The file's cameras, chosen by the camera-select envelope, pictures of 16:9.
    ShotWalk(const LightwaveSceneLoader& loader, const Envelope& select);

    size_t cameraCount() const { return cameras.size(); }
    // Moves to the beat: the camera the envelope selects there (its number), updated.
    int at(float beat);
    Vec3 eye() const;
    // The camera meets the town: a surface lies within 0.3 m of it, or it crossed one since the
    // beat asked before, when that was the same camera.
    bool meetsTown(const tools::TownHeights& town) const;
    // The point lies in front of the camera and within margin of the picture's middle on both
    // axes (normalised device coordinates, 1 at the picture's edge).
    bool frames(Vec3 point, float margin) const;

private:
    const Envelope& select;
    Ref<Group> anchor = new Group();
    std::vector<Ref<Camera>> cameras;
    Camera* current = nullptr;
    bool sameCamera = false;
    Vec3 previous;
};
