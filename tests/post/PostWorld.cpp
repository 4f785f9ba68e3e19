// The post tests' world (see PostWorld.h). The scene is ray-cast on the CPU: a floor, a back
// wall, a box standing on the floor, a sphere and two small HDR lamps under a dusk sky, lit by
// one warm point light, so creases, contact, bright light and depth all exist in known places.
#include "post/PostWorld.h"

#include "core/Matrix.h"
#include "core/Rng.h"
#include "rend/ImageFixtures.h"
#include "rend/PNGLoader.h"
#include "rend/ProgramBuilder.h"
#include "rend/Texture1D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Six effect programs and the eight composite variants, one for each combination of dof, glow and
// ssao; buildPrograms builds them in this order and stops at the first failure.
const char* const postPrograms[] = {
    "post/ssao",     "post/blur",          "post/glow",          "post/radial_blur",
    "post/lightstreaks", "post/motion_blur", "post/blit",       "post/blit_ssao",
    "post/blit_glow", "post/blit_glow_ssao", "post/blit_dof",   "post/blit_dof_ssao",
    "post/blit_dof_glow", "post/blit_dof_glow_ssao",
};

// A minimal vector for the CPU ray cast.
struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Unit vector; callers keep the input nonzero, and createLookups checks its length first.
V3 normalize(V3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// t starts at 1e30, so the first real intersection wins; each shape replaces the hit only when it
// is nearer, so the shapes can be tested in any order and the nearest remains. uploadScene treats
// t above 50 as a miss.
struct Hit {
    float t = 1e30f;
    V3 normal{0, 0, 1};
    V3 albedo{0, 0, 0};
    V3 emission{0, 0, 0};
};

// The plane holds the points p with dot(n, p) == offset, so t = (offset - n·o) / (n·d). Example:
// floor n (0,1,0), offset -1, origin o, d.y = -0.5, gives t = 2. Rays parallel to the plane are
// skipped, and n is kept as given whichever side is hit.
void plane(V3 o, V3 d, V3 n, float offset, V3 albedo, Hit& hit)
{
    const float denom = dot(n, d);
    if (std::fabs(denom) < 1e-6f)
        return;
    const float t = (offset - dot(n, o)) / denom;
    if (t > 0 && t < hit.t)
        hit = {t, n, albedo, {0, 0, 0}};
}

// Slab test. On each axis, t0 is the entry and t1 the exit; the box is hit when the latest entry
// comes before the earliest exit and lies in front of the origin. A ray parallel to an axis misses
// when the origin lies outside that slab.
void box(V3 o, V3 d, V3 lo, V3 hi, V3 albedo, Hit& hit)
{
    float tNear = -1e30f, tFar = 1e30f;
    V3 normal{0, 0, 0};
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
                his[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(ds[a]) < 1e-9f) {
            if (os[a] < los[a] || os[a] > his[a])
                return;
            continue;
        }
        float t0 = (los[a] - os[a]) / ds[a], t1 = (his[a] - os[a]) / ds[a];
        // The entry face is the lo face (normal -1) when d is positive on this axis; after the
        // swap the ray enters through the hi face (normal +1).
        float sign = -1.0f;
        if (t0 > t1)
            std::swap(t0, t1), sign = 1.0f;
        if (t0 > tNear) {
            tNear = t0;
            normal = {0, 0, 0};
            (a == 0 ? normal.x : a == 1 ? normal.y : normal.z) = sign;
        }
        tFar = std::min(tFar, t1);
    }
    if (tNear < tFar && tNear > 0 && tNear < hit.t)
        hit = {tNear, normal, albedo, {0, 0, 0}};
}

// d must be unit length, since the quadratic's leading term is taken as 1; t is the nearer root,
// so an origin inside the sphere gives a negative t and no hit. The normal is the direction from
// the centre to the hit point.
void sphere(V3 o, V3 d, V3 c, float r, V3 albedo, V3 emission, Hit& hit)
{
    const V3 oc = o - c;
    const float b = dot(oc, d), cc = dot(oc, oc) - r * r, disc = b * b - cc;
    if (disc < 0)
        return;
    const float t = -b - std::sqrt(disc);
    if (t > 0 && t < hit.t)
        hit = {t, normalize(oc + d * t), albedo, emission};
}

// Creates the texture, sets filter and wrap, uploads data only when it is given (render targets
// pass none), and registers it under name.
Ref<Texture2D> texture2D(const std::string& name, int w, int h, int format, const void* data,
                         int filter = FilterLinear, int wrap = WrapClampToEdge)
{
    Ref<Texture2D> texture(new Texture2D());
    texture->create(w, h, format);
    texture->bind();
    TextureState state = texture->state;
    state.magFilter = filter;
    state.minFilter = filter;
    state.wrapS = state.wrapT = state.wrapR = wrap;
    texture->setTextureState(state);
    if (data)
        texture->uploadData(data);
    texture->unbind();
    textureRegistry().add(name, texture.get());
    return texture;
}

// An RGBA16F colour texture registered as textureName, attached as colour 0 of a framebuffer
// registered as framebuffer; a failed create is a test failure but does not stop the setup.
void target(const std::string& framebuffer, const std::string& textureName, int w, int h,
            int filter)
{
    Ref<Texture2D> colour = texture2D(textureName, w, h, FormatRGBA16F, nullptr, filter);
    Ref<Framebuffer> fbo(new Framebuffer());
    fbo->attach(AttachmentColor0, colour.get());
    EXPECT_TRUE(fbo->create()) << framebuffer;
    framebufferRegistry().add(framebuffer, fbo.get());
}

// An image of the built content set, sampled without mipmaps (the composite reads the grading
// cube at level 0) and wrapped as given.
void builtImage(const std::string& name, const std::string& file, int wrap)
{
    PNGLoader loader;
    Ref<Texture> texture = loader.load(HALCYON_DATA "/textures/" + file);
    // ASSERT inside a void function returns early, so a missing file is reported and nothing is
    // registered.
    ASSERT_TRUE(texture) << file;
    texture->bind();
    TextureState state = texture->state;
    state.magFilter = state.minFilter = FilterLinear;
    state.wrapS = state.wrapT = state.wrapR = wrap;
    texture->setTextureState(state);
    texture->unbind();
    textureRegistry().add(name, texture.get());
}

} // namespace

bool hasGLErrorLine(const std::string& log)
{
    // Plain substring search of the context log; any one of these anywhere counts as an error.
    for (const char* error : {"GL_INVALID", "GL_OUT_OF_MEMORY", "GL_STACK_", "INVALID_FRAMEBUFFER"})
        if (log.find(error) != std::string::npos)
            return true;
    return false;
}

PostWorld::PostWorld()
{
    // With no context, neither the device nor the matrices are set; ready checks gl.ok() before
    // anything is used.
    if (!gl.ok())
        return;
    device = new Device();
    device->resetDevice();
    mat4Perspective(60.0f, float(width) / float(height), nearPlane, farPlane, projection);
    mat4Inverse(projection, projectionInverse);
    // With an identity view, the camera sits at the origin, and every scene object is placed at
    // negative z.
    mat4Identity(view);
}

PostWorld::~PostWorld()
{
    // The device is released before the registries are cleared.
    device = nullptr;
    clearRegistries();
}

void PostWorld::createTargets()
{
    // The SSAO target is full size with nearest filtering; the three blur-chain targets are half
    // size (integer division) with linear filtering.
    target("ssao_buffer", "ssao_buffer", width, height, FilterNearest);
    target("blur_temp", "blur_temp_color", width / 2, height / 2, FilterLinear);
    target("blur", "blur_color", width / 2, height / 2, FilterLinear);
    target("dof", "dof_color", width / 2, height / 2, FilterLinear);

    postworld::createLookups();

    // An all-zero RGBA8 full-size texture.
    std::vector<uint8_t> blank(size_t(width) * height * 4, 0);
    texture2D("diffuse_specular", width, height, FormatRGBA8, blank.data());
}

void PostWorld::uploadScene()
{
    std::vector<float> colour(size_t(width) * height * 4), normalDepth(size_t(width) * height * 4);
    std::vector<float> depth(size_t(width) * height);
    const V3 light{0.5f, 1.8f, -4.0f};
    const V3 lampA{-3.2f, 0.9f, -8.0f}, lampB{2.8f, 1.6f, -9.0f};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel centre to NDC: column 0 gives u = 1 / width - 1, just inside -1; row 0 is the
            // bottom, as in GL textures.
            const float u = (x + 0.5f) / width * 2 - 1, v = (y + 0.5f) / height * 2 - 1;
            // A far-plane clip point is unprojected through the inverse projection and divided by
            // w; the ray runs from the origin through it.
            float clip[4] = {u, v, 1, 1}, eye[4];
            for (int r = 0; r < 4; ++r)
                eye[r] = projectionInverse[4 * r] * clip[0] + projectionInverse[4 * r + 1] * clip[1]
                       + projectionInverse[4 * r + 2] * clip[2] + projectionInverse[4 * r + 3] * clip[3];
            const V3 d = normalize({eye[0] / eye[3], eye[1] / eye[3], eye[2] / eye[3]});
            const V3 o{0, 0, 0};
            Hit hit;
            // Floor at y = -1, back wall at z = -12, a box from y -1 to 0.8 standing on the floor,
            // a sphere whose bottom touches the floor, and two lamps with zero albedo that show
            // only their emission.
            plane(o, d, {0, 1, 0}, -1.0f, {0.55f, 0.5f, 0.45f}, hit);
            plane(o, d, {0, 0, 1}, -12.0f, {0.35f, 0.38f, 0.5f}, hit);
            box(o, d, {-1.8f, -1.0f, -7.0f}, {0.2f, 0.8f, -5.0f}, {0.7f, 0.5f, 0.3f}, hit);
            sphere(o, d, {2.0f, -0.2f, -6.0f}, 0.8f, {0.8f, 0.8f, 0.8f}, {0, 0, 0}, hit);
            sphere(o, d, lampA, 0.35f, {0, 0, 0}, {6.0f, 4.2f, 2.0f}, hit);
            sphere(o, d, lampB, 0.2f, {0, 0, 0}, {5.0f, 3.0f, 1.2f}, hit);
            const size_t i = size_t(y) * width + x;
            V3 c;
            float z = 1.0f;
            V3 n{0, 0, 1};
            // The miss branch: colour rises with (1 - v) / 2, from zero at the top row to the full
            // added term at the bottom; depth stays 1 and the normal (0,0,1).
            if (hit.t > 50.0f) {
                c = V3{0.05f, 0.04f, 0.12f} + V3{0.1f, 0.06f, 0.1f} * (1.0f - v) * 0.5f;
            } else {
                const V3 p = d * hit.t;
                n = hit.normal;
                const V3 toLight = light - p;
                const float dist = std::sqrt(dot(toLight, toLight));
                // Lambert term, falling off as 1 / (1 + 0.15 * dist²), plus 0.08 ambient; example:
                // dist 2 gives 2.2 / 1.6 = 1.375 times lambert. Checker cells alternate 1 and 0.8
                // by integer x and z, and emission is added unlit.
                const float lambert = std::max(0.0f, dot(n, toLight * (1.0f / dist)));
                const float checker = (int(std::floor(p.x)) + int(std::floor(p.z))) & 1 ? 1.0f : 0.8f;
                c = hit.albedo * (0.08f + 2.2f * lambert / (1.0f + 0.15f * dist * dist)) * checker
                  + hit.emission;
                float pc[4];
                for (int r = 0; r < 4; ++r)
                    pc[r] = projection[4 * r] * p.x + projection[4 * r + 1] * p.y
                          + projection[4 * r + 2] * p.z + projection[4 * r + 3];
                // NDC depth mapped to [0, 1] window depth.
                z = (pc[2] / pc[3]) * 0.5f + 0.5f;
            }
            colour[4 * i] = c.x, colour[4 * i + 1] = c.y, colour[4 * i + 2] = c.z, colour[4 * i + 3] = 1;
            normalDepth[4 * i] = n.x, normalDepth[4 * i + 1] = n.y, normalDepth[4 * i + 2] = n.z;
            // The same depth goes into normal_depth's alpha and into the depth texture.
            normalDepth[4 * i + 3] = z;
            depth[i] = z;
        }
    texture2D("light_accumulation", width, height, FormatRGBA32F, colour.data(), FilterNearest);
    texture2D("normal_depth", width, height, FormatRGBA32F, normalDepth.data(), FilterNearest);
    texture2D("backbuffer_depth", width, height, FormatDepth32F, depth.data(), FilterNearest);

    // Projects a view-space point to its pixel, for the checks.
    auto pixelOf = [&](V3 p) -> std::array<int, 2> {
        float pc[4];
        for (int r = 0; r < 4; ++r)
            pc[r] = projection[4 * r] * p.x + projection[4 * r + 1] * p.y
                  + projection[4 * r + 2] * p.z + projection[4 * r + 3];
        return {int((pc[0] / pc[3] * 0.5f + 0.5f) * width), int((pc[1] / pc[3] * 0.5f + 0.5f) * height)};
    };
    lampPixel = pixelOf(lampA);
    openFloorPixel = pixelOf({-0.6f, -1.0f, -3.2f});
    // A point 0.07 units in front of the box's front face (z = -5), 0.03 above the floor: the box
    // and floor contact.
    creasePixel = pixelOf({-0.8f, -0.97f, -4.93f});
    // Top-centre pixel: height - 2 is near the top row, since rows count from the bottom.
    skyPixel = {width / 2, height - 2};
}

void PostWorld::setCamera(BlitEngine& engine, float cameraShiftX)
{
    const float* ip = projectionInverse;
    // Five entries of the inverse projection, picked by index.
    const float coefficients[5] = {ip[0], ip[5], ip[11], ip[14], ip[15]};
    engine.setSSAOCamera(nearPlane, farPlane, coefficients, projectionInverse);
    engine.setCameraRange(nearPlane, farPlane);
    // Current: inverse(P V) with V = identity; previous: P times last frame's view, shifted.
    float previousView[16], previous[16];
    // Previous = P times a translation by cameraShiftX; with shift 0 it equals P, so previous
    // times the current inverse is the identity and nothing moves.
    mat4Translation(cameraShiftX, 0, 0, previousView);
    mat4Multiply(projection, previousView, previous);
    engine.setMotionMatrices(previous, projectionInverse);
}

namespace postworld {

bool buildPrograms(const GLTestContext& gl)
{
    ShaderLoader loader;
    // Each name is built from the shader directory; the first failure is reported with the context
    // log and stops the loop.
    loader.shaderDirectory = HALCYON_DATA "/shaders/";
    for (const char* name : postPrograms)
        if (!ProgramBuilder::buildTwoStage(name, loader)) {
            ADD_FAILURE() << name << "\n" << gl.logText();
            return false;
        }
    return true;
}

void createLookups()
{
    // Seed 1 gives the same normals on every run; a near-zero draw becomes (1,0,0) rather than
    // being normalized.
    Rng seed(1);
    std::vector<float> normals(32 * 32 * 3);
    for (size_t i = 0; i < normals.size(); i += 3) {
        V3 v{seed.next(), seed.next(), seed.next()};
        v = dot(v, v) > 1e-6f ? normalize(v) : V3{1, 0, 0};
        normals[i] = v.x, normals[i + 1] = v.y, normals[i + 2] = v.z;
    }
    texture2D("random_normals", 32, 32, FormatRGB32F, normals.data(), FilterNearest, WrapRepeat);
    builtImage("noise", "noise.png", WrapRepeat);
    builtImage("color_map", "color_map.png", WrapClampToEdge);

    // 768 bytes are 256 RGB entries. If the file is missing or short, a grey ramp is used: byte i
    // gets i / 3, so all three channels of texel k equal k (i = 300 gives texel 100, value 100).
    std::vector<uint8_t> ramp(768);
    std::ifstream gradient(HALCYON_DATA "/hos_gradient.grad", std::ios::binary);
    if (!gradient.read(reinterpret_cast<char*>(ramp.data()), 768))
        for (int i = 0; i < 768; ++i)
            ramp[i] = uint8_t(i / 3);
    Ref<Texture1D> grad(new Texture1D());
    grad->create(256, FormatRGB8);
    grad->bind();
    TextureState state = grad->state;
    state.magFilter = state.minFilter = FilterLinear;
    state.wrapS = state.wrapT = state.wrapR = WrapClampToEdge;
    grad->setTextureState(state);
    grad->uploadData(ramp.data());
    grad->unbind();
    textureRegistry().add("hos_gradient", grad.get());
}

bool preparePartFrame(const GLTestContext& gl, DeferredScene& scene, int width, int height)
{
    // Order: programs, lookups, scene, then the blit engine, whose setup names the gradient
    // registered above; it returns false at the first step that fails.
    if (!buildPrograms(gl))
        return false;
    createLookups();
    if (!scene.initiate())
        return false;
    scene.blitEngine = new BlitEngine();
    return scene.blitEngine->setup("hos_gradient", width, height);
}

std::vector<uint8_t> readBackbuffer(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    // glFinish waits for rendering to complete; the back buffer of the default framebuffer is
    // read, rows bottom-first, tightly packed at alignment 1.
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<float> readTexture(const std::string& name)
{
    auto* texture = static_cast<Texture2D*>(textureRegistry().find(name));
    std::vector<float> texels(size_t(texture->width) * texture->height * 4);
    texture->bind();
    // Level 0 is read as RGBA floats whatever the internal format; the buffer is sized for four
    // floats per texel.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    texture->unbind();
    return texels;
}

void writePNG(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
              const std::string& directory)
{
    PNGImage image;
    image.width = width;
    image.height = height;
    image.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    // The file lands in HALCYON_DATA/../directory, which is created when missing.
    image.rows = flipRows(rgba, size_t(width) * 4); // bottom-first rows become file order
    const std::string path = HALCYON_DATA "/../" + directory;
    std::filesystem::create_directories(path);
    writeBytes(path + "/" + name + ".png", encodePNG(image));
}

void writeOcclusionPNG(const std::string& name, int width, int height)
{
    const std::vector<float> lit = readTexture("light_accumulation");
    const std::vector<float> occluded = readTexture("ssao_buffer");
    std::vector<uint8_t> picture(size_t(width) * height * 4, 255);
    for (size_t i = 0; i < picture.size(); i += 4) {
        const float l = lit[i] + lit[i + 1] + lit[i + 2];
        // factor = occluded RGB sum / lit RGB sum; an unlit pixel (sum at most 1e-4) shows 1.
        // Example: lit 1.0 and occluded 0.6 give 0.6, stored as 153. Both textures must match
        // width by height.
        const float factor = l > 1e-4f ? (occluded[i] + occluded[i + 1] + occluded[i + 2]) / l : 1.0f;
        picture[i] = picture[i + 1] = picture[i + 2] = uint8_t(std::clamp(factor, 0.0f, 1.0f) * 255);
    }
    writePNG(name, width, height, picture);
}

float luminance(const std::vector<uint8_t>& rgba, int width, std::array<int, 2> pixel)
{
    const uint8_t* p = &rgba[(size_t(pixel[1]) * width + pixel[0]) * 4];
    // Rec. 709 weights on 0 to 255 bytes; row pixel[1] counts from the bottom.
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

} // namespace postworld
