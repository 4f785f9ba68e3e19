#version 330 core
// The geometry stage of the light programs: a light point becomes the screen rectangle that
// bounds its sphere of influence (lightBounds(), given by each program: centre and radius in
// view space, radius below 0 for the whole screen). The rectangle is the sphere's own outline,
// from the planes through the eye that touch it on each screen axis: far tighter than a box
// around the sphere, and still bounded when the sphere reaches past the near plane. With the eye
// inside the sphere it covers the whole screen; behind the eye, nothing. Black (disabled)
// lights emit nothing.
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

// The smallest sphere around the light a cone gives: its apex, its axis (any length), the cosine
// of its half angle and its range. Up to 60 degrees the sphere sits on the axis, as far from the
// apex as from the rim of the cone's cap (radius range / (2 cos)); wider cones keep the sphere of
// range around the apex, which is then the smaller.
vec4 coneBounds(vec3 apex, vec3 axis, float cosHalfAngle, float range)
{
    if (cosHalfAngle <= 0.5 || dot(axis, axis) < 1e-12)
        return vec4(apex, range);
    float radius = range / (2.0 * cosHalfAngle);
    return vec4(apex + normalize(axis) * radius, radius);
}

// The slopes (a over depth) of the two planes through the eye that touch a circle of radius r
// centred at (a, depth); a side whose touching plane faces backwards is unbounded.
vec2 tangentSlopes(float a, float depth, float r)
{
    float lengthSq = a * a + depth * depth;
    float tangentSq = lengthSq - r * r;
    if (tangentSq <= 0.0)
        return vec2(-1e30, 1e30);
    float t = sqrt(tangentSq);
    // The centre's direction turned by the angle whose sine is r / length, each way.
    vec2 lower = vec2(a * t - depth * r, a * r + depth * t);
    vec2 upper = vec2(a * t + depth * r, depth * t - a * r);
    return vec2(lower.y > 1e-6 ? lower.x / lower.y : -1e30,
                upper.y > 1e-6 ? upper.x / upper.y : 1e30);
}

void main()
{
    if (all(lessThanEqual(vertexIn[0].color, vec3(0.0))))
        return;
    vec4 bounds = lightBounds();
    vec2 lo = vec2(-1.0), hi = vec2(1.0);
    if (bounds.w >= 0.0) {
        float depth = -bounds.z; // view space looks down -z
        if (depth + bounds.w <= 0.0)
            return; // wholly behind the eye
        vec2 sx = tangentSlopes(bounds.x, depth, bounds.w);
        vec2 sy = tangentSlopes(bounds.y, depth, bounds.w);
        // ndc = scale * slope - offset, from the projection's x and y rows.
        vec2 scale = vec2(ProjectionMatrix[0][0], ProjectionMatrix[1][1]);
        vec2 offset = vec2(ProjectionMatrix[2][0], ProjectionMatrix[2][1]);
        lo = clamp(scale * vec2(sx.x, sy.x) - offset, vec2(-1.0), vec2(1.0));
        hi = clamp(scale * vec2(sx.y, sy.y) - offset, vec2(-1.0), vec2(1.0));
        if (any(greaterThanEqual(lo, hi)))
            return; // off screen
    }
    emitCorner(vec2(lo.x, lo.y));
    emitCorner(vec2(hi.x, lo.y));
    emitCorner(vec2(lo.x, hi.y));
    emitCorner(vec2(hi.x, hi.y));
    EndPrimitive();
}
