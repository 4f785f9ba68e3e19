// What the deferred scene hands its blit engine each frame, kept apart from the frame itself:
// camera range and part time for the composite, camera values for SSAO, the two matrices of
// motion blur. The trap: the previous view must be read here before render overwrites it.
#include "deferred/DeferredScene.h"

#include "core/Matrix.h"

void DeferredScene::handToBlitEngine(Device*, const float* projection,
                                     const float* projectionInverse, float time)
{
    if (!blitEngine)
        return;
    const float nearPlane = camera->nearPlane, farPlane = camera->farPlane;
    blitEngine->setCameraRange(nearPlane, farPlane);
    blitEngine->setPartTime(time);
    blitEngine->setSSAOCamera(nearPlane, farPlane, projCoeffs, projectionInverse);
    // Current: inverse(P·V), back from clip space to world; previous: P·previousView.
    float viewProjection[16], currentInverse[16], previous[16];
    mat4Multiply(projection, camera->view, viewProjection);
    mat4Inverse(viewProjection, currentInverse);
    mat4Multiply(projection, previousView, previous);
    blitEngine->setMotionMatrices(previous, currentInverse);
}

void DeferredScene::renderBlitEngine(Device* device)
{
    if (blitEngine)
        blitEngine->render(*device);
}
