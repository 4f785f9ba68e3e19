// The deferred scene's test world, shared by the GL tests and the benchmark: the G-buffer, the
// light target, the light programs and their textures loaded from the built content's
// description, and a test scene built in code (a floor, a few shapes, one light of every kind,
// a camera). Header only, so the benchmark needs no test library.
#pragma once

#include "core/Matrix.h"
#include "rend/Registries.h"
#include "deferred/DeferredScene.h"
#include "scene/Material.h"
#include "scene/Model.h"

#include "support/TrimmedContent.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>

namespace deferredworld {

// The built description with only what the deferred scene names: every render target, the
// "deferred/" programs and the light textures; withPost adds the "post/" programs and the
// post lookups ("noise", "color_map"). Loaded at the given screen size.
inline bool loadContent(const std::string& builtData, int width, int height, bool withPost = false)
{
    auto startsWith = [](const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; };
    return loadTrimmedContent(
        builtData, width, height,
        [&](const std::string& name) {
            return startsWith(name, "deferred/") || (withPost && startsWith(name, "post/"));
        },
        [&](const std::string& name) {
            return name == "pointlight" || name == "cubemaps/viruslight"
                || (withPost && (name == "noise" || name == "color_map"));
        },
        [](const std::string&) { return false; });
}

// Triangle meshes with positions and normals (stride 24), 16-bit indices.
struct MeshBuilder {
    std::vector<float> vertices;
    std::vector<uint16_t> indices;

    void vertex(const float p[3], const float n[3])
    {
        vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
    }
    // A quad from a corner and two edges, facing edgeA x edgeB.
    void quad(const float corner[3], const float a[3], const float b[3])
    {
        const float n0[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n0[0] * n0[0] + n0[1] * n0[1] + n0[2] * n0[2]);
        const float n[3] = {n0[0] / length, n0[1] / length, n0[2] / length};
        const uint16_t base = static_cast<uint16_t>(vertices.size() / 6);
        for (int i = 0; i < 4; ++i) {
            const float u = static_cast<float>(i & 1), v = static_cast<float>(i >> 1);
            const float p[3] = {corner[0] + u * a[0] + v * b[0], corner[1] + u * a[1] + v * b[1],
                                corner[2] + u * a[2] + v * b[2]};
            vertex(p, n);
        }
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 3), base,
                                       uint16_t(base + 3), uint16_t(base + 2)});
    }
    // An axis-aligned box centred on the origin; each face's edges cross to its outward normal.
    void box(float sx, float sy, float sz)
    {
        const float hx = sx / 2, hy = sy / 2, hz = sz / 2;
        const float faces[6][3][3] = {
            {{-hx, -hy, hz}, {sx, 0, 0}, {0, sy, 0}},   // +z
            {{hx, -hy, -hz}, {-sx, 0, 0}, {0, sy, 0}},  // -z
            {{-hx, -hy, -hz}, {0, 0, sz}, {0, sy, 0}},  // -x
            {{hx, -hy, hz}, {0, 0, -sz}, {0, sy, 0}},   // +x
            {{-hx, hy, -hz}, {0, 0, sz}, {sx, 0, 0}},   // +y
            {{-hx, -hy, -hz}, {sx, 0, 0}, {0, 0, sz}},  // -y
        };
        for (const auto& face : faces)
            quad(face[0], face[1], face[2]);
    }
    // A UV sphere of radius r.
    void sphere(float r, int rings = 16, int segments = 24)
    {
        const uint16_t base = static_cast<uint16_t>(vertices.size() / 6);
        for (int i = 0; i <= rings; ++i) {
            const float theta = 3.14159265f * static_cast<float>(i) / static_cast<float>(rings);
            for (int j = 0; j <= segments; ++j) {
                const float phi = 6.2831853f * static_cast<float>(j) / static_cast<float>(segments);
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                                    -std::sin(theta) * std::sin(phi)};
                const float p[3] = {r * n[0], r * n[1], r * n[2]};
                vertex(p, n);
            }
        }
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                const uint16_t a = static_cast<uint16_t>(base + i * (segments + 1) + j);
                const uint16_t b = static_cast<uint16_t>(a + segments + 1);
                indices.insert(indices.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
            }
    }
};

// One test material's values; they must outlive the material's live uniform bindings.
struct Surface {
    float diffuse[3];
    float specular;
    float gloss;
};

// A light's frame: position, and its +Z axis pointing where it shines.
inline void placeLight(Node* node, float x, float y, float z, const float axisZ[3])
{
    float zAxis[3] = {axisZ[0], axisZ[1], axisZ[2]};
    const float zl = std::sqrt(zAxis[0] * zAxis[0] + zAxis[1] * zAxis[1] + zAxis[2] * zAxis[2]);
    for (float& v : zAxis)
        v /= zl;
    const float helper[3] = {std::fabs(zAxis[1]) > 0.9f ? 1.0f : 0.0f, std::fabs(zAxis[1]) > 0.9f ? 0.0f : 1.0f, 0.0f};
    float xAxis[3] = {helper[1] * zAxis[2] - helper[2] * zAxis[1], helper[2] * zAxis[0] - helper[0] * zAxis[2],
                      helper[0] * zAxis[1] - helper[1] * zAxis[0]};
    const float xl = std::sqrt(xAxis[0] * xAxis[0] + xAxis[1] * xAxis[1] + xAxis[2] * xAxis[2]);
    for (float& v : xAxis)
        v /= xl;
    const float yAxis[3] = {zAxis[1] * xAxis[2] - zAxis[2] * xAxis[1], zAxis[2] * xAxis[0] - zAxis[0] * xAxis[2],
                            zAxis[0] * xAxis[1] - zAxis[1] * xAxis[0]};
    float* m = node->transform.localMatrix;
    const float local[16] = {xAxis[0], yAxis[0], zAxis[0], x, xAxis[1], yAxis[1], zAxis[1], y,
                             xAxis[2], yAxis[2], zAxis[2], z, 0, 0, 0, 1};
    std::memcpy(m, local, sizeof(local));
    node->transform.flags = 0; // the written matrix stays
}

// The scene every deferred test draws: a 20 m floor seen from above at an angle, a box, a
// sphere and a pillar, and one light of every kind, each over its own patch of floor.
struct TestScene : DeferredScene {
    Ref<Scene> createScene() override { return built; }

    Ref<Scene> built;
    std::deque<Surface> surfaces;
    // Where each local light lands on the floor (world x, z), by kind; directional and ambient
    // light everything.
    float floorSpot[LightKindCount][2] = {};
};

inline Ref<Material> testMaterial(TestScene& scene, Program* program, Surface surface)
{
    scene.surfaces.push_back(surface);
    Surface& s = scene.surfaces.back();
    MaterialBuilder builder;
    builder.begin(false, true);
    builder.setProgram(program);
    builder.addVector3("diffuseColor", s.diffuse);
    builder.addFloat("specular", 1, &s.specular);
    builder.addFloat("gloss", 1, &s.gloss);
    return builder.finish();
}

inline Ref<Node> meshNode(Program* program, const MeshBuilder& mesh, float x, float y, float z)
{
    Ref<VertexBuffer> vertices = new VertexBuffer();
    vertices->stride = 24;
    vertices->addAttribute(SemanticPosition, 0, 3);
    vertices->addAttribute(SemanticNormal, 12, 3);
    vertices->create();
    vertices->bind();
    vertices->bufferData(StaticDraw, static_cast<GLsizeiptr>(mesh.vertices.size() * 4), mesh.vertices.data());
    vertices->unbind();
    Ref<IndexBuffer> indices = new IndexBuffer();
    indices->create();
    indices->bind();
    indices->bufferData(StaticDraw, static_cast<GLsizeiptr>(mesh.indices.size() * 2), mesh.indices.data());
    indices->unbind();
    Ref<VertexArrayObject> array =
        VertexArrayObjectBuilder::buildVertexArrayObject(program, vertices.get(), indices.get());
    Ref<VAOModel> model = new VAOModel(array.get());
    model->transform.flags = UsePosition;
    model->transform.position[0] = x;
    model->transform.position[1] = y;
    model->transform.position[2] = z;
    DrawRange range;
    range.indexCount = static_cast<int32_t>(mesh.indices.size());
    range.highestVertex = static_cast<int32_t>(mesh.vertices.size() / 6 - 1);
    range.primitive = PrimitiveTriangles;
    setFirstChild(model.get(), new SubModel(range));
    // The array records the buffers' names only: it keeps both alive.
    struct Buffers : Object {
        Ref<VertexBuffer> vertices;
        Ref<IndexBuffer> indices;
    };
    Ref<Buffers> buffers = new Buffers();
    buffers->vertices = vertices;
    buffers->indices = indices;
    array->owned = buffers.get();
    return Ref<Node>(model.get());
}

// Builds the test scene into scene.built and its camera into scene.cameras. Needs the content
// loaded ("deferred/test_geometry" and the light textures).
inline bool buildTestScene(TestScene& scene)
{
    Program* geometry = programRegistry().find("deferred/test_geometry");
    if (!geometry)
        return false;
    Ref<Group> root = new Group();
    Ref<Scene> built = new Scene(root.get());

    // Wet stone floor; a polished sphere by the point light (its highlight faces the camera), a
    // plaster box by the area light, a timber pillar behind the cube light.
    struct Shape { Surface surface; MeshBuilder mesh; float x, y, z; };
    std::vector<Shape> shapes(4);
    shapes[0] = {{{0.45f, 0.43f, 0.42f}, 0.04f, 0.55f}, {}, 0, 0, 0};
    const float corner[3] = {-10, 0, 10}, along[3] = {20, 0, 0}, back[3] = {0, 0, -20};
    shapes[0].mesh.quad(corner, along, back);
    shapes[1] = {{{0.6f, 0.6f, 0.65f}, 0.5f, 0.8f}, {}, -6.5f, 1.0f, -5.2f};
    shapes[1].mesh.sphere(1.0f);
    shapes[2] = {{{0.75f, 0.70f, 0.62f}, 0.03f, 0.2f}, {}, 6.5f, 0.75f, -6.8f};
    shapes[2].mesh.box(1.5f, 1.5f, 1.5f);
    shapes[3] = {{{0.45f, 0.3f, 0.18f}, 0.04f, 0.3f}, {}, 0, 1.5f, -7.2f};
    shapes[3].mesh.box(1.0f, 3.0f, 1.0f);
    for (Shape& shape : shapes) {
        Ref<Material> material = testMaterial(scene, geometry, shape.surface);
        addChild(root.get(), material.get(), true);
        setFirstChild(material.get(), meshNode(geometry, shape.mesh, shape.x, shape.y, shape.z).get());
    }

    // Warm amber locals, each over its own patch of floor at least 6 m from the next; a cold
    // blue-violet ambient and a dim moonlight over everything.
    const float amber[3] = {1.0f, 0.62f, 0.28f}, orange[3] = {1.0f, 0.45f, 0.15f};
    const float moon[3] = {0.55f, 0.6f, 1.0f}, dusk[3] = {0.22f, 0.2f, 0.4f};
    const float down[3] = {0, -1, 0}, alongX[3] = {1, 0, 0};
    const float moonward[3] = {0.4f, -1.0f, -0.6f};
    struct Placed { Ref<Light> light; float x, y, z; const float* axis; float fx, fz; };
    Ref<CubeLight> cube = new CubeLight(amber, 6.0f, 3.0f);
    cube->cubeTexture = textureRegistry().find("cubemaps/viruslight");
    Placed placed[] = {
        {new DirectionalLight(moon, 0.08f), 0, 10, 0, moonward, 0, 0},
        {new PointLight(amber, 6.0f, 3.0f), -6.5f, 1.5f, -3.0f, down, -6.5f, -3.0f},
        {new SpotLight(orange, 30.0f, 7.0f, 0.45f, 0.15f), 0.0f, 5.0f, 3.0f, down, 0.0f, 3.0f},
        {new AreaLight(amber, 6.0f, 3.0f), 6.5f, 1.0f, -4.0f, down, 6.5f, -4.0f},
        {new LinearLight(orange, 4.0f, 2.5f, 2.5f), -7.5f, 0.6f, 3.5f, alongX, -6.25f, 3.5f},
        {cube.get(), 0.0f, 1.0f, -4.0f, down, 0.0f, -4.0f},
        {new AmbientLight(dusk, 1.0f), 0, 0, 0, down, 0, 0},
        {new ProjectiveLight(amber, 30.0f, 7.0f, 50.0f, 0.45f, 0.15f, 1.0f,
                             textureRegistry().find("pointlight")), 6.5f, 5.0f, 3.5f, down, 6.5f, 3.5f},
    };
    for (Placed& p : placed) {
        placeLight(p.light.get(), p.x, p.y, p.z, p.axis);
        addChild(root.get(), p.light.get(), true);
        scene.floorSpot[p.light->lightKind()][0] = p.fx;
        scene.floorSpot[p.light->lightKind()][1] = p.fz;
    }

    // A camera looks down its -Z: its +Z points from the scene back to the eye.
    Ref<Camera> camera = new Camera(55.0f, 0.5f, 100.0f);
    const float backward[3] = {0, 11, 13.5f};
    placeLight(camera.get(), 0, 11, 13, backward);
    addChild(root.get(), camera.get(), true);
    scene.cameras.push_back(camera);
    scene.camera = camera;
    built->update(0.0f);
    scene.built = built;
    return true;
}

} // namespace deferredworld
