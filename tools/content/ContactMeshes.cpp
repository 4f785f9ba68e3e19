// halcyon-contact-mesh-sheets: renders every generated mesh from four angles into one PNG per
// mesh, for review. Meshes are built by the generator's entry points, encoded, and read back
// through the engine's mesh parser; then drawn with plain GL in a hidden core-profile window:
// lambert shading, one tint per draw range, a faint grid line at every texture repeat so the
// texture scale shows, and back faces in magenta so a wrong winding cannot hide.
// Usage: halcyon-contact-mesh-sheets <out dir>
#include "ImageWriter.h"
#include "MeshBuilder.h"
#include "ReviewGL.h"
#include "core/Stream.h"
#include "TownLayout.h"
#include "TownMeshes.h"
#include "rend/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace tools;

namespace {

const int viewWidth = 640, viewHeight = 400;

// Positions go through viewProjection with no model matrix, so each mesh is drawn in the
// coordinates it was encoded in; the normal is passed on unchanged, so the lighting treats it as
// already in world space.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec2 uv;
void main() {
    worldNormal = normal;
    uv = texcoord;
    gl_Position = viewProjection * vec4(position, 1.0);
})";

// Back faces return flat magenta before any lighting. Light is 0.3 ambient plus 0.7 Lambert toward
// one fixed direction. The grid term is 1 only within 0.04 of an integer texture coordinate: at
// uv.x = 2.98, fract gives 0.98, 0.98 - 0.5 = 0.48, and 0.48 is over 0.46. There the untextured
// tint darkens by 40 %, drawing a line at every repeat.
const char* fragmentSource = R"(#version 330 core
in vec3 worldNormal;
in vec2 uv;
uniform vec3 tint;
uniform sampler2D diffuse;
uniform bool textured;
out vec4 colour;
void main() {
    if (!gl_FrontFacing) { colour = vec4(1.0, 0.0, 1.0, 1.0); return; }
    vec3 n = normalize(worldNormal);
    float light = 0.3 + 0.7 * max(dot(n, normalize(vec3(0.45, 0.8, -0.4))), 0.0);
    vec2 cell = abs(fract(uv) - 0.5);
    float grid = step(0.46, max(cell.x, cell.y));
    vec3 base = textured ? texture(diffuse, uv).rgb : tint * (1.0 - 0.4 * grid);
    colour = vec4(base * light, 1.0);
})";

// Draw range r takes tints[r % 7], so range 7 repeats range 0's colour.
const float tints[][3]
    = {{0.62f, 0.6f, 0.56f}, {0.85f, 0.55f, 0.4f}, {0.5f, 0.7f, 0.85f}, {0.75f, 0.35f, 0.3f},
       {0.9f, 0.85f, 0.7f},  {0.45f, 0.6f, 0.45f}, {0.7f, 0.55f, 0.85f}};

using Mat4 = float[16]; // column-major, as GL takes it

// Builds a look-at view matrix and a GL perspective projection, then writes their product to out.
void viewProjection(Vec3 eye, Vec3 target, float fovDegrees, float nearPlane, float farPlane,
                    Mat4 out)
{
    const Vec3 f = normalised(target - eye);
    Vec3 s = cross(f, Vec3{0, 1, 0});
    // When the camera looks straight up or down, f is parallel to world up and the cross product
    // collapses; the x axis stands in so the basis stays defined.
    if (dot(s, s) < 1e-6f)
        s = Vec3{1, 0, 0};
    s = normalised(s);
    const Vec3 u = cross(s, f);
    // Column-major: the first three rows are s, u and -f, so the camera looks down -z. The last
    // column moves the eye to the origin in that basis.
    const float view[16] = {s.x, u.x, -f.x, 0, s.y,          u.y,          -f.y,        0,
                            s.z, u.z, -f.z, 0, -dot(s, eye), -dot(u, eye), dot(f, eye), 1};
    // t is the cotangent of half the vertical field: degrees × π / 360 is the half-angle in
    // radians, so 60° gives t ≈ 1.732. Every view shares the 640 / 400 = 1.6 aspect.
    const float t = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f),
                aspect = float(viewWidth) / viewHeight;
    // Maps depths from nearPlane to farPlane onto -1..1 and puts -z into w for the perspective
    // divide.
    const float proj[16] = {t / aspect,
                            0,
                            0,
                            0,
                            0,
                            t,
                            0,
                            0,
                            0,
                            0,
                            (farPlane + nearPlane) / (nearPlane - farPlane),
                            -1,
                            0,
                            0,
                            2 * farPlane * nearPlane / (nearPlane - farPlane),
                            0};
    // out = proj × view; element (row r, column c) sits at c * 4 + r.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += proj[k * 4 + r] * view[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

// A camera: where it stands, the point it looks at, and its vertical field of view in degrees.
struct View {
    Vec3 eye, target;
    float fov;
};

// Four views framing the mesh's bounds; the town and the skyline get views from where the
// demo's cameras stand (inside the streets, at the skyline ring's centre).
std::vector<View> viewsFor(const std::string& name, Vec3 low, Vec3 high)
{
    if (name == "skyline")
        return {{{0, 1.7f, 0}, {0, 12, 100}, 60},
                {{0, 1.7f, 0}, {100, 12, 0}, 60},
                {{0, 30, 0}, {-100, 10, -60}, 60},
                {{0, 500, -1}, {0, 0, 0}, 70}};
    if (name == "scene") {
        using namespace town;
        return {{{centreX - 150, 120, centreZ - 150}, {centreX, 0, centreZ}, 45},
                {{centreX, 1.7f, centreZ - 60}, {centreX, 6, centreZ}, 60},
                {{centreX - 16, 1.7f, centreZ - 5}, {centreX + 20, 6, centreZ + 15}, 60},
                {{centreX + 60, 30, centreZ + 125}, {centreX, 5, centreZ + 60}, 55},
                {{centreX + 1, 1.7f, centreZ + 78}, {centreX, 6, centreZ + 100}, 60},
                {{centreX + 25, 20, centreZ - 130}, {centreX, 5, centreZ - 100}, 55}};
    }
    // Bounding sphere of the box: its centre and half its diagonal. At 2.6 radii the sphere spans
    // asin(1 / 2.6) ≈ 22.6° each way, about the 22.5° half-field of a 45° view.
    const Vec3 centre = (low + high) * 0.5f;
    const float radius = std::sqrt(dot(high - low, high - low)) * 0.5f;
    const float d = radius * 2.6f;
    // Azimuth turns from +z toward +x and elevation rises from level, so orbit(180, 2) stands
    // almost level on the -z side of the centre.
    auto orbit = [&](float azimuth, float elevation) {
        const float a = azimuth * 3.14159265f / 180, e = elevation * 3.14159265f / 180;
        return Vec3{centre.x + d * std::cos(e) * std::sin(a), centre.y + d * std::sin(e),
                    centre.z + d * std::cos(e) * std::cos(a)};
    };
    // Two low three-quarter views from opposite sides, one steep view from above, and one nearly
    // level view.
    return {{orbit(215, 20), centre, 45},
            {orbit(35, 20), centre, 45},
            {orbit(300, 60), centre, 45},
            {orbit(180, 2), centre, 45}};
}

} // namespace

int main(int argc, char** argv)
{
    // An optional second argument is the directory the diffuse textures load from; any other
    // argument count prints usage and exits with 2.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <out dir> [<data dir>]\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    ReviewContext review;
    // Without the hidden GL context nothing can be drawn, so the tool stops with 1.
    if (!review.open("contact"))
        return 1;
    const GLuint program = reviewProgram(vertexSource, fragmentSource);
    offscreenTarget(viewWidth, viewHeight);
    glEnable(GL_DEPTH_TEST);

    int failures = 0;
    // Each asset goes through encode and parse, so the sheet shows the mesh as the engine's parser
    // reads it. A mesh that fails to parse counts as a failure and gets no sheet.
    for (const MeshAsset& asset : meshAssets()) {
        OutputStream encoded;
        asset.generate().encode(encoded);
        InputStream in(encoded.data());
        MeshData data;
        if (!parseMeshData(in, data, false)) {
            std::fprintf(stderr, "%s does not read back\n", asset.name);
            ++failures;
            continue;
        }
        GLuint array, vertices, indices;
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        std::vector<GLuint> textures;
        // One texture per texture set, in order: draw range r uses textures[r]. A range with no
        // entry, or with id 0, is drawn untextured with its tint and grid.
        for (const std::string& set : asset.textureSets)
            textures.push_back(loadDiffuse(argc == 3 ? argv[2] : "", set));
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        // The buffer sizes are taken as byte counts, and the vertex bytes are indexed with
        // data.stride further down.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size()), data.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size()), data.indices.data(),
                     GL_STATIC_DRAW);
        const uint32_t flags[3] = {MeshPosition, MeshNormal, MeshTexcoord};
        const int sizes[3] = {3, 3, 2};
        // Attributes 0, 1 and 2 match the shader's layout locations for position, normal and
        // texcoord.
        for (int a = 0; a < 3; ++a) {
            glEnableVertexAttribArray(GLuint(a));
            glVertexAttribPointer(
                GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, data.stride,
                reinterpret_cast<void*>(intptr_t(meshAttributeOffset(data.flags, flags[a]))));
        }
        // The bounds read each vertex's first three floats as its position. With no vertices they
        // stay at ±1e9.
        Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (uint32_t v = 0; v < data.vertexCount; ++v) {
            float p[3];
            std::memcpy(p, data.vertices.data() + size_t(v) * size_t(data.stride), sizeof p);
            low = {std::min(low.x, p[0]), std::min(low.y, p[1]), std::min(low.z, p[2])};
            high = {std::max(high.x, p[0]), std::max(high.y, p[1]), std::max(high.z, p[2])};
        }

        const std::vector<View> views = viewsFor(asset.name, low, high);
        // Rows round up: four views make 2 rows and the six "scene" views make 3. An odd count
        // leaves its last cell black.
        const int columns = 2, rows = int(views.size() + 1) / 2;
        std::vector<uint8_t> sheet(size_t(viewWidth * columns) * size_t(viewHeight * rows) * 3, 0);
        std::vector<uint8_t> pixels(size_t(viewWidth) * viewHeight * 4);
        for (size_t v = 0; v < views.size(); ++v) {
            glClearColor(0.16f, 0.15f, 0.24f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUseProgram(program);
            Mat4 matrix;
            // The far plane grows with the mesh's diagonal, plus 100 m so that fixed views such as
            // the skyline's still reach past a small mesh.
            const float extent = std::sqrt(dot(high - low, high - low));
            viewProjection(views[v].eye, views[v].target, views[v].fov, 0.1f, extent * 4 + 100,
                           matrix);
            glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE,
                               matrix);
            // Front faces first, then back faces pushed a little deeper: a back face shows only
            // where nothing faces the camera in front of it, not along every shared edge.
            auto drawRanges = [&] {
                for (size_t r = 0; r < data.bins.size(); ++r) {
                    glUniform3fv(glGetUniformLocation(program, "tint"), 1, tints[r % 7]);
                    const GLuint texture = r < textures.size() ? textures[r] : 0;
                    glUniform1i(glGetUniformLocation(program, "textured"), texture != 0);
                    glBindTexture(GL_TEXTURE_2D, texture);
                    // The offset is in bytes: firstIndex counts indices, each indexSize bytes wide
                    // (2 means 16-bit).
                    glDrawElements(GL_TRIANGLES, data.bins[r].indexCount,
                                   data.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                   reinterpret_cast<void*>(intptr_t(data.bins[r].firstIndex)
                                                           * data.indexSize));
                }
            };
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            drawRanges();
            glCullFace(GL_FRONT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Factor 1 and units 8 push back faces deeper, so a front face drawn at the same depth
            // always wins the depth test.
            glPolygonOffset(1.0f, 8.0f);
            drawRanges();
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_CULL_FACE);
            glReadPixels(0, 0, viewWidth, viewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // View v fills cell (v % 2, v / 2) of the sheet; view 3 starts at pixel (640, 400).
            const int ox = int(v % columns) * viewWidth, oy = int(v / columns) * viewHeight;
            for (int y = 0; y < viewHeight; ++y) // GL's rows run bottom-up
                for (int x = 0; x < viewWidth; ++x)
                    for (int c = 0; c < 3; ++c)
                        sheet[(size_t(oy + y) * size_t(viewWidth * columns) + size_t(ox + x)) * 3
                              + size_t(c)]
                            = pixels[(size_t(viewHeight - 1 - y) * viewWidth + size_t(x)) * 4
                                     + size_t(c)];
        }
        const std::string path = std::string(argv[1]) + "/" + asset.name + ".png";
        // A failed write counts as a failure, but the summary line still prints.
        if (!writePNG(path, viewWidth * columns, viewHeight * rows, 3, sheet.data()))
            ++failures;
        std::printf("[contact] %s: %u vertices, %zu ranges, %zu views\n", path.c_str(),
                    data.vertexCount, data.bins.size(), views.size());
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        glDeleteVertexArrays(1, &array);
        // Texture ids of 0 are ignored by glDeleteTextures, so untextured ranges need no special
        // case.
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    }
    // Exits with 1 if any mesh failed to read back or to write, otherwise 0.
    return failures == 0 ? 0 : 1;
}
