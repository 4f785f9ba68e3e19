// The engine's 4x4 and 3x3 single-precision matrix helpers, plain functions over float arrays.
// Storage is row by row (row r, column c at index 4r+c, 3r+c for 3x3), matrices apply to column
// vectors (p' = M·p), translation sits at 4x4 indices 3, 7 and 11, and "A then B" is B·A.
// Every output may alias an input: results are formed in a temporary first.
#pragma once

// 4x4
void mat4Identity(float* out);
void mat4Copy(const float* m, float* out);
void mat4Multiply(const float* a, const float* b, float* out); // out = a·b
void mat4Transpose(const float* m, float* out);
// A general inverse, worked in double. A determinant of exactly 0 answers false and leaves the
// adjugate unscaled in out, as the 3x3 inverse does; nearly singular matrices invert as they are.
bool mat4Inverse(const float* m, float* out);
void mat4UpperLeft3(const float* m, float* out3);
void mat4TransformPoint(const float* m, const float* point, float* out);   // w = 1
void mat4TransformVector(const float* m, const float* vector, float* out); // w = 0, no translation

void mat4Translation(float x, float y, float z, float* out);
void mat4Scale(float x, float y, float z, float* out);
// The rotations of the scene graph's rotation record (R = Ry(x)·Rx(y)·Rz(z)), angles in radians:
// Rx rows (1,0,0), (0,c,s), (0,-s,c); Ry rows (c,0,-s), (0,1,0), (s,0,c); Rz rows (c,s,0),
// (-s,c,0), (0,0,1). Note the sign: these turn the other way from the textbook matrices.
void mat4RotationX(float radians, float* out);
void mat4RotationY(float radians, float* out);
void mat4RotationZ(float radians, float* out);
// The camera projection: t = near·tan(fov/2), r = t·aspect; rows (near/r,0,0,0), (0,near/t,0,0),
// (0,0,-(far+near)/(far-near), -2·far·near/(far-near)), (0,0,-1,0). Field of view in degrees.
void mat4Perspective(float fieldOfViewDegrees, float aspect, float near, float far, float* out);

// 3x3
void mat3Identity(float* out);
void mat3Multiply(const float* a, const float* b, float* out); // out = a·b
void mat3Transpose(const float* m, float* out);
// Adjugate divided by the determinant; when |determinant| <= 1e-7 the adjugate comes back
// unscaled (normal matrices of collapsed objects stay finite) and the answer is false.
bool mat3Inverse(const float* m, float* out);
void mat3Transform(const float* m, const float* vector, float* out);
