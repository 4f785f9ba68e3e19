// Depth helpers for post passes: hardware depth d (0..1) as view-space distance through
// CameraRange = (near, far, far - near, -near * far). Positions come from position.glsl; trap:
// before the scene writes projCoeffs they are all 0 and its division gives NaN, so callers test
// validDepthSetup first.
#ifndef POST_DEPTH_GLSL
#define POST_DEPTH_GLSL

float linearDepth(float d, vec4 cameraRange)
{
    float ndc = d * 2.0 - 1.0;
    return -2.0 * cameraRange.w / (cameraRange.x + cameraRange.y - ndc * cameraRange.z);
}

bool validDepthSetup(float projCoeffs[5])
{
    return abs(projCoeffs[2]) > 1e-12;
}
#endif
