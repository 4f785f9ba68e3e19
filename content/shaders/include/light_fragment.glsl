// The fragment side shared by the light programs: the light's values from the geometry stage,
// the G-buffer, and the surface under the fragment with its view-space position. Background
// texels (depth 1) take no light.
#include <include/lighting.glsl>
#include <include/position.glsl>

flat in vec3 lightPosition;
flat in vec3 lightParameters;
flat in vec3 lightColor;
flat in vec3 lightExtra;

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform sampler2D depth;
uniform vec2 viewport;        // 1 / target size
uniform float projCoeffs[5];

out vec4 fragColor;

// The view-space position under the fragment; false on the background.
bool readPosition(out vec3 position)
{
    vec2 uv = gl_FragCoord.xy * viewport;
    float d = texture(depth, uv).r;
    position = viewPositionFromDepth(uv * 2.0 - 1.0, d, projCoeffs);
    return d < 1.0;
}

GSurface readGBuffer()
{
    vec2 uv = gl_FragCoord.xy * viewport;
    return unpackGBuffer(texture(diffuse_specular, uv), texture(normal_depth, uv));
}

bool readSurface(out GSurface surface, out vec3 position)
{
    bool onSurface = readPosition(position);
    surface = readGBuffer();
    return onSurface;
}

// Within range of the light at all: most of a light's screen rectangle is not, and those
// fragments end before the rest of the G-buffer is read.
bool inReach(vec3 position, vec3 centre, float range)
{
    vec3 offset = position - centre;
    return dot(offset, offset) < range * range;
}

// A light at a point: direction, attenuation to range and shading in one place.
vec3 pointLightAt(GSurface s, vec3 P, vec3 lightPos, float range, vec3 radiance, float wrap)
{
    vec3 toLight = lightPos - P;
    float distance = length(toLight);
    vec3 L = toLight / max(distance, 1e-5);
    return shadeSurface(s, normalize(-P), L, radiance * rangeAttenuation(distance, range), wrap);
}
