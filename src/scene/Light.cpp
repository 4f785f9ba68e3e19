// Lights: construction of every kind.
#include "scene/Light.h"

#include <cmath>

// The kind becomes KindLight with the light kind in its low byte, so a spot light gets 0x800 | 2 =
// 0x802. c must point to three floats, which are copied one by one.
Light::Light(int32_t lightKind, const float c[3], float intensity)
    : Node(KindLight | (lightKind & 0xFF)), color{c[0], c[1], c[2]}, intensity(intensity)
{
}

// Only cosines are kept, not angles. With cone 0.5 and edge 0.1: cosOuter = cos(0.5) ≈ 0.878 and
// cosInner = cos(0.4) ≈ 0.921.
SpotLight::SpotLight(const float color[3], float intensity, float range, float coneAngle,
                     float edgeAngle)
    : Light(SpotLightKind, color, intensity), range(range), cosOuter(std::cos(coneAngle)),
      cosInner(std::cos(coneAngle - edgeAngle))
{
}

// The cone cosines are derived as for SpotLight, while fieldOfView and aspect are stored as given.
ProjectiveLight::ProjectiveLight(const float color[3], float intensity, float range,
                                 float fieldOfView, float coneAngle, float edgeAngle, float aspect,
                                 Texture* texture)
    : Light(ProjectiveLightKind, color, intensity), range(range), fieldOfView(fieldOfView),
      cosOuter(std::cos(coneAngle)), cosInner(std::cos(coneAngle - edgeAngle)), aspect(aspect),
      projectedTexture(texture)
{
}
