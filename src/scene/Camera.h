// A camera: a node whose view is the inverse of its own local matrix (so it ignores its
// parents), with a perspective projection rebuilt for the target's aspect.
#pragma once

#include "scene/Node.h"

class Camera : public Node {
public:
    Camera(float fieldOfView, float nearPlane, float farPlane);
    void localTransformUpdated(float time) override;
    void setAspect(float aspect);

    float projection[16];
    float view[16];
    float fieldOfView; // vertical, degrees
    float nearPlane;
    float farPlane;
};
