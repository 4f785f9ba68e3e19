// View-space position from a depth-buffer value, with the five coefficients of the inverse
// projection IP that the deferred scene uploads as "projCoeffs": (IP[0][0], IP[1][1], IP[2][3],
// IP[3][2], IP[3][3]). For a perspective projection IP·(x, y, z, 1) = (c0·x, c1·y, c2, c3·z + c4)
// in normalised device coordinates; the trap is that depth is 0..1 and NDC z is -1..1.
#ifndef POSITION_GLSL
#define POSITION_GLSL
vec3 viewPositionFromDepth(vec2 ndc, float depth, float coeffs[5])
{
    float z = depth * 2.0 - 1.0;
    float w = coeffs[3] * z + coeffs[4];
    return vec3(coeffs[0] * ndc.x, coeffs[1] * ndc.y, coeffs[2]) / w;
}
#endif
