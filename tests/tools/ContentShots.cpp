// The content tests' shared helpers (ContentShots.h).
#include "ContentShots.h"

#include "MeshWriter.h"
#include "core/Matrix.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Envelope.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <string>

std::unique_ptr<tools::TownHeights> builtTownHeights()
{
    RAWMeshLoader meshes;
    const Ref<SoftwareMesh> mesh
        = meshes.loadSoftware(std::string(CONTENT_DATA) + "/models/scene.rmzh");
    if (!mesh)
        return nullptr;
    tools::MeshWriter world;
    for (const SoftwareVertex& v : mesh->vertices) {
        tools::MeshVertex w;
        std::copy(v.position, v.position + 3, w.position);
        world.addVertex(w);
    }
    for (const SoftwareTriangle& t : mesh->triangles)
        world.addTriangle(t.indices[0], t.indices[1], t.indices[2]);
    return std::make_unique<tools::TownHeights>(world);
}

::testing::AssertionResult cutsLandOnTheirBeats(const Envelope& select, float firstBeat,
                                                const std::vector<float>& cuts)
{
    auto camera = [&select](float beat) { return int(std::floor(select.evaluate(beat))); };
    if (camera(firstBeat) != 0)
        return ::testing::AssertionFailure() << "camera " << camera(firstBeat) << " at the start";
    for (size_t k = 0; k < cuts.size(); ++k)
        if (camera(cuts[k] - 0.01f) != int(k) || camera(cuts[k]) != int(k) + 1)
            return ::testing::AssertionFailure()
                << "cameras " << camera(cuts[k] - 0.01f) << " and " << camera(cuts[k])
                << " round the cut on " << cuts[k];
    return ::testing::AssertionSuccess();
}

ShotWalk::ShotWalk(const LightwaveSceneLoader& loader, const Envelope& select) : select(select)
{
    loader.createCameras(anchor.get(), cameras, sceneCameraFieldOfView, sceneCameraNear,
                         sceneCameraFar);
    for (const Ref<Camera>& camera : cameras)
        camera->setAspect(16.0f / 9.0f);
}

int ShotWalk::at(float beat)
{
    const int k = std::clamp(int(std::floor(select.evaluate(beat))), 0, int(cameras.size()) - 1);
    Camera* next = cameras[size_t(k)].get();
    sameCamera = next == current;
    if (current)
        previous = eye();
    current = next;
    current->update(beat);
    return k;
}

Vec3 ShotWalk::eye() const
{
    const float* p = current->transform.worldPosition;
    return {p[0], p[1], p[2]};
}

bool ShotWalk::meetsTown(const tools::TownHeights& town) const
{
    const Vec3 room[] = {{0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0.3f, 0},
                         {0, -0.3f, 0}, {0, 0, 0.3f}, {0, 0, -0.3f}};
    const Vec3 e = eye();
    bool met = sameCamera && town.crosses(previous, e);
    for (const Vec3& r : room)
        met = met || town.crosses(e, e + r);
    return met;
}

bool ShotWalk::frames(Vec3 point, float margin) const
{
    float viewProjection[16], clip[4] = {0, 0, 0, 0};
    mat4Multiply(current->projection, current->view, viewProjection);
    const float p[4] = {point.x, point.y, point.z, 1};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            clip[r] += viewProjection[4 * r + c] * p[c];
    return clip[3] > 0 && std::fabs(clip[0] / clip[3]) < margin
        && std::fabs(clip[1] / clip[3]) < margin;
}
