#version 330 core
// The geometry stage of the light programs: a light point becomes the screen rectangle that
// bounds its sphere of influence (lightBounds(), given by each program: centre and radius in
// view space, radius below 0 for the whole screen). A sphere that reaches the near plane covers
// the whole screen: its projection is unbounded there. Black (disabled) lights emit nothing.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in LightVertex {
    vec3 position;
    vec3 parameters;
    vec3 color;
    vec3 extra;
} vertexIn[];

flat out vec3 lightPosition;
flat out vec3 lightParameters;
flat out vec3 lightColor;
flat out vec3 lightExtra;

uniform mat4 ProjectionMatrix;

vec4 lightBounds();

void emitCorner(vec2 ndc)
{
    lightPosition = vertexIn[0].position;
    lightParameters = vertexIn[0].parameters;
    lightColor = vertexIn[0].color;
    lightExtra = vertexIn[0].extra;
    gl_Position = vec4(ndc, 0.0, 1.0);
    EmitVertex();
}

void main()
{
    if (all(lessThanEqual(vertexIn[0].color, vec3(0.0))))
        return;
    vec4 bounds = lightBounds();
    vec2 lo = vec2(-1.0), hi = vec2(1.0);
    if (bounds.w >= 0.0) {
        vec2 boxLo = vec2(1e30), boxHi = vec2(-1e30);
        bool crossesNear = false;
        for (int i = 0; i < 8; ++i) {
            vec3 corner = bounds.xyz + bounds.w * vec3((i & 1) != 0 ? 1.0 : -1.0,
                                                       (i & 2) != 0 ? 1.0 : -1.0,
                                                       (i & 4) != 0 ? 1.0 : -1.0);
            vec4 clip = ProjectionMatrix * vec4(corner, 1.0);
            if (clip.w <= 1e-4) {
                crossesNear = true;
                break;
            }
            vec2 ndc = clip.xy / clip.w;
            boxLo = min(boxLo, ndc);
            boxHi = max(boxHi, ndc);
        }
        if (!crossesNear) {
            lo = max(boxLo, vec2(-1.0));
            hi = min(boxHi, vec2(1.0));
        }
        if (any(greaterThanEqual(lo, hi)))
            return; // off screen
    }
    emitCorner(vec2(lo.x, lo.y));
    emitCorner(vec2(hi.x, lo.y));
    emitCorner(vec2(lo.x, hi.y));
    emitCorner(vec2(hi.x, hi.y));
    EndPrimitive();
}
