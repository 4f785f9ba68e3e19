// Depth helpers for post passes. Hardware depth d (0..1) is turned into view-space distance with
// CameraRange = (near, far, far - near, -near * far), and into a view-space position with the
// five inverse-projection terms projCoeffs = (IP00, IP11, IP23, IP32, IP33). Trap: before the
// scene writes projCoeffs they are all 0 and the division gives NaN; callers test validDepthSetup.

float linearDepth(float d, vec4 cameraRange)
{
    float ndc = d * 2.0 - 1.0;
    return -2.0 * cameraRange.w / (cameraRange.x + cameraRange.y - ndc * cameraRange.z);
}

bool validDepthSetup(float projCoeffs[5])
{
    return abs(projCoeffs[2]) > 1e-12;
}

// View space (camera looks down -z).
vec3 viewPosition(vec2 texcoord, float d, float projCoeffs[5])
{
    vec2 ndc = texcoord * 2.0 - 1.0;
    float w = projCoeffs[3] * (d * 2.0 - 1.0) + projCoeffs[4];
    return vec3(ndc.x * projCoeffs[0], ndc.y * projCoeffs[1], projCoeffs[2]) / w;
}
