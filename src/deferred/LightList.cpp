// Light collection, sorting, ranges and vertex records for the deferred renderer. Plain code
// over the scene graph: tests check the tables without a context.
#include "deferred/LightList.h"

#include "core/Matrix.h"

#include <algorithm>
#include <cmath>

namespace {

void collect(Node* node, std::vector<Light*>& lights)
{
    for (; node; node = node->nextSibling.get()) {
        if (node->isLight())
            lights.push_back(static_cast<Light*>(node));
        collect(node->firstChild.get(), lights);
    }
}

// Light's +Z axis in world space: world·(0,0,1,1) minus the world position, not normalised.
void worldAxisZ(const Light& light, float out[3])
{
    const float* w = light.transform.worldMatrix;
    out[0] = w[2];
    out[1] = w[6];
    out[2] = w[10];
}

void normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// N·axis with N = transpose(inverse(upper-left 3x3 of V)): directions stay perpendicular to
// view-space surfaces even when V scales.
void viewDirection(const float* view, const float axis[3], float out[3])
{
    float upper[9], inverse[9], normalMatrix[9];
    mat4UpperLeft3(view, upper);
    mat3Inverse(upper, inverse);
    mat3Transpose(inverse, normalMatrix);
    mat3Transform(normalMatrix, axis, out);
}

void projectiveTextureMatrix(ProjectiveLight& light, const float* view)
{
    float lightView[16], inverse[16], projection[16], bias[16], product[16];
    mat4Multiply(view, light.transform.worldMatrix, lightView);
    mat4Inverse(lightView, inverse);
    const float halfAngle = light.fieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float sy = 1.0f / std::tan(halfAngle);
    const float sx = sy / light.aspect;
    const float f = 1.1f * light.range;
    const float p[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, -(f + 1) / (f - 1), -2 * f / (f - 1),
                         0, 0, -1, 0};
    std::copy(p, p + 16, projection);
    const float b[16] = {0.25f, 0, 0, 0.5f, 0, -0.25f, 0, 0.5f, 0, 0, 0.25f, 0.5f, 0, 0, 0, 1};
    std::copy(b, b + 16, bias);
    // The projection looks down -Z, as a camera does, but a light shines along its +Z (the
    // cone's axis): turn half way about Y first, so the picture goes where the cone does.
    const float halfTurn[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    mat4Multiply(bias, projection, product);
    mat4Multiply(product, halfTurn, product);
    mat4Multiply(product, inverse, light.textureMatrix);
}

} // namespace

std::vector<Light*> collectLights(Node* root)
{
    std::vector<Light*> lights;
    collect(root, lights);
    return lights;
}

void sortLights(std::vector<Light*>& lights)
{
    // std::stable_sort is a merge sort: equal keys keep their order.
    std::stable_sort(lights.begin(), lights.end(), [](const Light* a, const Light* b) {
        if (a->kind != b->kind)
            return a->kind < b->kind;
        return !a->castsShadow && b->castsShadow;
    });
}

void lightRanges(const std::vector<Light*>& lights, int32_t kindStart[LightKindCount + 1],
                 int32_t firstShadowed[LightKindCount])
{
    const int32_t count = static_cast<int32_t>(lights.size());
    for (int32_t k = 0; k <= LightKindCount; ++k) {
        kindStart[k] = count;
        for (int32_t i = 0; i < count; ++i)
            if (lights[i]->lightKind() >= k) {
                kindStart[k] = i;
                break;
            }
    }
    for (int32_t k = 0; k < LightKindCount; ++k) {
        firstShadowed[k] = -1;
        for (int32_t i = kindStart[k]; i < kindStart[k + 1]; ++i)
            if (lights[i]->castsShadow) {
                firstShadowed[k] = i - kindStart[k];
                break;
            }
    }
}

void lightRecord(Light& light, const float* view, float record[LightRecordFloats])
{
    float* position = record;
    float* parameters = record + 3;
    float* colour = record + 6;
    float* extra = record + 9;
    std::fill(record, record + LightRecordFloats, 0.0f);
    mat4TransformPoint(view, light.transform.worldPosition, position);
    for (int i = 0; i < 3; ++i)
        colour[i] = light.color[i] * light.intensity;

    float axis[3];
    switch (light.lightKind()) {
    case DirectionalLightKind:
        // The world-space direction: the shader turns it with ViewNormalMatrix.
        worldAxisZ(light, position);
        normalise(position);
        parameters[2] = 1.0f;
        break;
    case PointLightKind:
    case AreaLightKind:
    case CubeLightKind: {
        const float range = static_cast<PointLight&>(light).range;
        parameters[0] = parameters[1] = parameters[2] = range;
        break;
    }
    case SpotLightKind: {
        const SpotLight& spot = static_cast<SpotLight&>(light);
        parameters[0] = spot.cosOuter;
        parameters[1] = spot.cosInner;
        parameters[2] = spot.range;
        worldAxisZ(light, axis);
        viewDirection(view, axis, extra);
        break;
    }
    case LinearLightKind: {
        const LinearLight& linear = static_cast<LinearLight&>(light);
        parameters[0] = linear.range;
        parameters[1] = linear.length;
        const float end[3] = {0.0f, 0.0f, linear.range};
        float world[3];
        mat4TransformPoint(light.transform.worldMatrix, end, world);
        mat4TransformPoint(view, world, extra);
        break;
    }
    case ProjectiveLightKind: {
        ProjectiveLight& projective = static_cast<ProjectiveLight&>(light);
        parameters[0] = projective.cosOuter;
        parameters[1] = projective.cosInner;
        parameters[2] = projective.range;
        worldAxisZ(light, axis);
        viewDirection(view, axis, extra);
        projectiveTextureMatrix(projective, view);
        break;
    }
    default: // ambient: position and colour only
        break;
    }
}
