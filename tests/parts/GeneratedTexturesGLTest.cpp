// The textures the demo generates at start: present under their names, the grey ramp standing
// in for a missing or short gradient file, unit-length random normals.
#include "rend/Registries.h"
#include "parts/GeneratedTextures.h"
#include "rend/Texture1D.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Reads the registered ramp back as 256 RGB byte triples (768 bytes), so "hos_gradient" must be in
// the registry before this is called.
std::vector<uint8_t> rampTexels()
{
    Texture* ramp = textureRegistry().find("hos_gradient");
    std::vector<uint8_t> texels(768);
    ramp->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    ramp->unbind();
    return texels;
}

} // namespace

TEST(GeneratedTexturesGLTest, EveryTextureIsFiledAndTheRampFallsBackToGrey)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // The directory holds no gradient file, so the ramp must be the grey fallback, where entry i
    // is (i, i, i).
    ASSERT_TRUE(createGeneratedTextures("nowhere/"));
    for (const char* name : {"hos_gradient", "random_normals", "curl_vel_2d", "curl_vel_3d", "voxelCube"})
        EXPECT_NE(textureRegistry().find(name), nullptr) << name;
    std::vector<uint8_t> texels = rampTexels();
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(texels[3 * i] == i && texels[3 * i + 1] == i && texels[3 * i + 2] == i) << i;

    Texture* normals = textureRegistry().find("random_normals");
    std::vector<float> vectors(32 * 32 * 3);
    normals->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, vectors.data());
    normals->unbind();
    // Each texel's three floats must form a vector of length one within 1e-5; i / 3 names the
    // failing texel.
    for (size_t i = 0; i < vectors.size(); i += 3)
        ASSERT_NEAR(std::sqrt(vectors[i] * vectors[i] + vectors[i + 1] * vectors[i + 1]
                              + vectors[i + 2] * vectors[i + 2]), 1.0f, 1e-5f) << i / 3;
    // Cleared so that the second creation files its own textures.
    clearRegistries();

    // A short file fills only its leading entries.
    FILE* file = std::fopen("hos_gradient.grad", "wb");
    ASSERT_NE(file, nullptr);
    const uint8_t red[6] = {255, 0, 0, 255, 0, 0};
    std::fwrite(red, 1, sizeof(red), file);
    std::fclose(file);
    // The six bytes fill entries 0 and 1 with red, so byte 4 is entry 1's green (0), while byte 6
    // is entry 2's red, still grey (2).
    ASSERT_TRUE(createGeneratedTextures(""));
    texels = rampTexels();
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[4], 0);
    EXPECT_EQ(texels[3 * 2], 2) << "entry 2 keeps its grey";
    clearRegistries();
    // Neither creation may have logged a GL error.
    EXPECT_EQ(gl.logText().find(" : GL_"), std::string::npos) << gl.logText();
}
