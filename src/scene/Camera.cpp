// Camera: view from its own local matrix, projection from field of view and planes.
#include "scene/Camera.h"

#include "core/Matrix.h"

Camera::Camera(float fieldOfView, float nearPlane, float farPlane)
    : Node(KindCamera), fieldOfView(fieldOfView), nearPlane(nearPlane), farPlane(farPlane)
{
    mat4Identity(view);
    mat4Perspective(fieldOfView, 1.0f, nearPlane, farPlane, projection);
}

void Camera::localTransformUpdated(float)
{
    // The view ignores the camera's parents: scene files animate cameras in world space.
    mat4Inverse(transform.localMatrix, view);
}

void Camera::setAspect(float aspect)
{
    mat4Perspective(fieldOfView, aspect, nearPlane, farPlane, projection);
}
