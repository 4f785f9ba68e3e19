// Lights: a node with colour and intensity; the kind's low byte is the light kind the
// deferred renderer draws it with (0 directional ... 7 projective).
#pragma once

#include "rend/Texture.h"
#include "scene/Node.h"

// The values run 0 to 7 in declaration order and are the byte that Light stores in the low bits of
// its node kind.
enum LightKind : int32_t {
    DirectionalLightKind = 0, PointLightKind, SpotLightKind, AreaLightKind, LinearLightKind,
    CubeLightKind, AmbientLightKind, ProjectiveLightKind,
};

class Light : public Node {
public:
    Light(int32_t lightKind, const float color[3], float intensity);
    // Masks off the KindLight bit: a kind of 0x807 gives 7, the projective kind. Node::isLight
    // tests the 0x800 bit instead.
    int32_t lightKind() const { return kind & 0xFF; }

    float color[3];
    float intensity;
    // Off by default; no constructor here turns it on or sets shadowMap.
    bool castsShadow = false;
    Ref<Texture> shadowMap;
    // Identity until something writes it.
    float shadowMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class DirectionalLight : public Light {
public:
    DirectionalLight(const float color[3], float intensity)
        : Light(DirectionalLightKind, color, intensity) {}
    float spread = 0.16666667f; // carried for scene files; nothing reads them
    float distance = 256.0f;
};

class PointLight : public Light {
public:
    // The lightKind parameter lets AreaLight and CubeLight share this range field while drawing
    // with their own kind.
    PointLight(const float color[3], float intensity, float range, int32_t lightKind = PointLightKind)
        : Light(lightKind, color, intensity), range(range) {}
    float range;
};

// Never built by the demo, but known to the renderer.
class AreaLight : public PointLight {
public:
    AreaLight(const float color[3], float intensity, float range)
        : PointLight(color, intensity, range, AreaLightKind) {}
};

class CubeLight : public PointLight {
public:
    CubeLight(const float color[3], float intensity, float range)
        : PointLight(color, intensity, range, CubeLightKind) {}
    // Starts empty; the constructor does not take a texture.
    Ref<Texture> cubeTexture;
};

class SpotLight : public Light {
public:
    // Angles in radians.
    SpotLight(const float color[3], float intensity, float range, float coneAngle, float edgeAngle);
    float range;
    // cos(coneAngle), the cosine at the outer edge of the cone.
    float cosOuter;
    // cos(coneAngle - edgeAngle). It is larger than cosOuter when edgeAngle lies in (0,
    // coneAngle].
    float cosInner;
};

class LinearLight : public Light {
public:
    LinearLight(const float color[3], float intensity, float range, float length)
        : Light(LinearLightKind, color, intensity), range(range), length(length) {}
    float range;
    float length;
};

class AmbientLight : public Light {
public:
    AmbientLight(const float color[3], float intensity) : Light(AmbientLightKind, color, intensity) {}
};

class ProjectiveLight : public Light {
public:
    ProjectiveLight(const float color[3], float intensity, float range, float fieldOfView,
                    float coneAngle, float edgeAngle, float aspect, Texture* texture);
    float range;
    // Unlike the cone angles, which the constructor takes in radians, this is kept in degrees.
    float fieldOfView; // degrees
    float cosOuter;
    float cosInner;
    float aspect;
    Ref<Texture> projectedTexture;
    // Identity until set; the constructor leaves it alone.
    float textureMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
