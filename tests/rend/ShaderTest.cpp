// Shader stages: the type table program builders and stored records use, and what a compile
// leaves behind on a real context.
#include "rend/Shader.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

TEST(ShaderTest, TypesMapToStagesAndSuffixes)
{
    const struct {
        int32_t type;
        GLenum stage;
        const char* suffix;
    } cases[] = {
        {VertexShader, GL_VERTEX_SHADER, ".vert"},
        {FragmentShader, GL_FRAGMENT_SHADER, ".frag"},
        {GeometryShader, GL_GEOMETRY_SHADER, ".geom"},
        {ControlShader, GL_TESS_CONTROL_SHADER, ".ctrl"},
        {EvaluationShader, GL_TESS_EVALUATION_SHADER, ".eval"},
        {ComputeShader, GL_COMPUTE_SHADER, ".comp"},
        {6, GL_NONE, ""}, // outside the table: GL refuses the stage with a logged error
        {-1, GL_NONE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(shaderTypeToGL(c.type), c.stage);
        EXPECT_STREQ(shaderTypeSuffix(c.type), c.suffix);
    }
}

TEST(ShaderTest, CompileKeepsTheObjectOnlyWhenItSucceeds)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Shader> good(new Shader);
    good->name = "good.vert";
    good->source = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    ASSERT_TRUE(good->compile());
    const GLuint first = good->object;
    EXPECT_TRUE(glIsShader(first));
    // Compiling again (tessellation and compute stages are recompiled at every link) replaces
    // the object rather than leaking the first one.
    ASSERT_TRUE(good->compile());
    EXPECT_TRUE(glIsShader(good->object));
    if (good->object != first) { // a driver may hand the freed name out again at once
        EXPECT_FALSE(glIsShader(first));
    }

    Ref<Shader> bad(new Shader);
    bad->name = "bad.frag";
    bad->type = FragmentShader;
    bad->source = "#version 330 core\nvoid main() { undeclared = 1.0; }\n";
    EXPECT_FALSE(bad->compile());
    EXPECT_EQ(bad->object, 0u);
    EXPECT_NE(gl.logText().find(" : bad.frag "), std::string::npos);
}
