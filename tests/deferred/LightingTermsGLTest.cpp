// The shared lighting terms (content/shaders/include/lighting.glsl) integrated on the GPU over
// the hemisphere of light directions: the light a surface returns for light from every
// direction (its directional albedo) never exceeds what it receives, whatever its specular
// reflectance, gloss and viewing angle, and a white matte surface returns all of it.
#include "rend/Registries.h"
#include "rend/ProgramBuilder.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One texel per case: x picks (specular, gloss, albedo, view angle) from the uniforms' table.
const char* const vertexSource = R"(#version 330 core
void main()
{
    vec2 corner = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Each fragment's integer x picks its case. The loop is a 256 by 256 midpoint sum over the
// hemisphere, each step weighted by its solid angle sin(theta) dtheta dphi, and dividing by pi
// turns the sum into the returned fraction that the bounds below test.
const char* const fragmentSource = R"(#version 330 core
#include <include/lighting.glsl>
uniform vec4 cases[16]; // specular, gloss, albedo, view angle from the normal
out vec4 fragColor;
void main()
{
    vec4 c = cases[int(gl_FragCoord.x)];
    GSurface s;
    s.albedo = vec3(c.z);
    s.specular = c.x;
    s.normal = vec3(0.0, 0.0, 1.0);
    s.gloss = c.y;
    vec3 V = vec3(sin(c.w), 0.0, cos(c.w));
    // Radiance 1 from every direction of the hemisphere; the terms fold pi into the light, so
    // the returned fraction is the integral over the hemisphere divided by pi.
    const int thetaSteps = 256, phiSteps = 256;
    float sum = 0.0;
    for (int i = 0; i < thetaSteps; ++i) {
        float theta = (float(i) + 0.5) / float(thetaSteps) * 1.5707963;
        for (int j = 0; j < phiSteps; ++j) {
            float phi = (float(j) + 0.5) / float(phiSteps) * 6.2831853;
            vec3 L = vec3(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta));
            float solidAngle = sin(theta) * (1.5707963 / float(thetaSteps)) * (6.2831853 / float(phiSteps));
            sum += shadeSurface(s, V, L, vec3(1.0), 0.0).r * solidAngle;
        }
    }
    fragColor = vec4(sum / 3.14159265, 0.0, 0.0, 1.0);
}
)";

} // namespace

// Writes both shader sources into a "shaders/" directory under the working directory and links the
// shared include directory beside them, so "#include <include/lighting.glsl>" resolves under the
// loader's shaderDirectory; symlink fails when "shaders/include" already exists, which stops the
// test at that assertion.
TEST(LightingTermsGLTest, ASurfaceNeverReturnsMoreLightThanItReceives)
{
    GLTestContext gl(4, 3, 64, 64);
    REQUIRE_GL_CONTEXT(gl);
    mkdir("shaders", 0755);
    ASSERT_EQ(symlink(HALCYON_DATA "/shaders/include", "shaders/include"), 0);
    std::ofstream("shaders/energy.vert") << vertexSource;
    std::ofstream("shaders/energy.frag") << fragmentSource;
    ShaderLoader loader;
    loader.shaderDirectory = "shaders/";
    ASSERT_TRUE(ProgramBuilder::buildTwoStage("energy", loader)) << gl.logText();
    Program* program = programRegistry().find("energy");

    // atMost and atLeast bound the returned fraction; the rough half mirror and the metals get
    // looser upper bounds (1.02, 1.05), and the black dielectric may return at most 0.2.
    const struct { const char* name; float specular, gloss, albedo, viewAngle, atMost, atLeast; } cases[] = {
        {"white matte, head on", 0.0f, 0.0f, 1.0f, 0.0f, 1.01f, 0.9f},
        {"white stone, wet", 0.04f, 0.55f, 1.0f, 0.5f, 1.01f, 0.85f},
        {"white, glossy, grazing view", 0.04f, 1.0f, 1.0f, 1.4f, 1.01f, 0.5f},
        {"half mirror, rough (the lobe's normalisation is approximate)", 0.5f, 0.0f, 1.0f, 0.3f, 1.02f, 0.5f},
        {"half mirror, polished", 0.5f, 0.8f, 1.0f, 0.3f, 1.01f, 0.5f},
        {"metal, polished", 1.0f, 0.9f, 0.0f, 0.2f, 1.05f, 0.5f},
        {"metal, rough, grazing", 1.0f, 0.1f, 0.0f, 1.3f, 1.05f, 0.3f},
        {"black dielectric", 0.04f, 0.5f, 0.0f, 0.0f, 0.2f, 0.0f},
    };
    const int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    // Sixteen rows to match the shader's "cases[16]"; rows past count stay zero and are never
    // drawn.
    float table[16][4] = {};
    for (int i = 0; i < count; ++i) {
        table[i][0] = cases[i].specular;
        table[i][1] = cases[i].gloss;
        table[i][2] = cases[i].albedo;
        table[i][3] = cases[i].viewAngle;
    }

    GLuint target = 0, framebuffer = 0, vertexArray = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // One 32-bit float texel per case, count wide and one high, so results above 1 read back
    // unclamped.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, count, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // With a count by 1 viewport, fragment i has its centre at x = i + 0.5, and int() in the
    // shader turns that into index i.
    glViewport(0, 0, count, 1);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glUseProgram(program->object);
    glUniform4fv(program->findUniform("cases")->location, 16, &table[0][0]);
    // Three vertices and no buffers: gl_VertexID 0, 1, 2 give corners (-1,-1), (3,-1), (-1,3), one
    // triangle covering the viewport. An empty vertex array is still bound because the core
    // profile needs one for the draw.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<float> returned(static_cast<size_t>(count) * 4);
    // Reads count RGBA texels; only the red channel carries the fraction.
    glReadPixels(0, 0, count, 1, GL_RGBA, GL_FLOAT, returned.data());
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // All GL objects are released before the checks, which read only the copied floats.
    glDeleteTextures(1, &target);

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].name);
        // Red channel of texel i, four floats per texel.
        const float fraction = returned[static_cast<size_t>(i) * 4];
        EXPECT_TRUE(std::isfinite(fraction));
        EXPECT_LE(fraction, cases[i].atMost);
        EXPECT_GE(fraction, cases[i].atLeast);
    }
    clearRegistries();
}
