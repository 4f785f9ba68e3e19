// Programs on a real context: the name tables and standard bits GL reflection yields, the five
// builders' stage rules and messages, registration, info logs in the log, uniform setters and
// sampler binding. Programs come from the fixtures in tests/rend/fixtures/shaders.
#include "ShaderFixtures.h"

#include "rend/Device.h"
#include "rend/Sampler.h"
#include "support/GLCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

using GLCalls::glCall;

// Every test here needs the context; a failed SetUp skips the body.
class ProgramGLTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_GL_CONTEXT(world.gl); }
    ProgramWorld world;
};

namespace {

bool isSampler(GLenum type)
{
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE;
}

// The sampler names in the order GL reports the program's active uniforms.
std::vector<std::string> reportedSamplers(GLuint program)
{
    std::vector<std::string> names;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type,
                           name);
        if (isSampler(type))
            names.push_back(name);
    }
    return names;
}

bool hasExtension(const std::string& name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (name == reinterpret_cast<const char*>(extension))
            return true;
    }
    return false;
}

} // namespace

TEST_F(ProgramGLTest, ReflectionTablesDescribeEveryActiveEntry)
{
    Program* program = world.twoStage("reflect");
    ASSERT_NE(program, nullptr);
    const GLuint object = program->object;
    const GLint lightBlock = static_cast<GLint>(glGetUniformBlockIndex(object, "Light"));

    // offset -1: a default-block uniform, whose location GL gives by name.
    const struct {
        const char* name;
        GLenum type;
        int32_t count;
        int32_t block;
        int32_t offset;
    } uniforms[] = {
        {"ModelViewProjectionMatrix", GL_FLOAT, 16, -1, -1},
        {"NormalMatrix", GL_FLOAT, 9, -1, -1},
        {"weights", GL_FLOAT, 1, -1, -1}, // reported as "weights[0]"
        {"gridSize", GL_INT, 2, -1, -1},
        {"flipped", GL_BOOL, 1, -1, -1},
        {"skew", GL_FLOAT_MAT2x3, 0, -1, -1}, // a type outside the shape table stays as it is
        {"lightColor", GL_FLOAT, 4, lightBlock, 0},
        {"lightDirection", GL_FLOAT, 3, lightBlock, 16},
        {"lightPower", GL_FLOAT, 1, lightBlock, 28},
    };
    EXPECT_EQ(program->uniforms.size(), std::size(uniforms)); // no samplers, no inactive ones
    for (const auto& u : uniforms) {
        SCOPED_TRACE(u.name);
        const UniformInfo* info = program->findUniform(u.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type, u.type);
        EXPECT_EQ(info->count, u.count);
        EXPECT_EQ(info->block, u.block);
        EXPECT_EQ(info->location, u.offset >= 0 ? u.offset : glGetUniformLocation(object, u.name));
    }

    // Units follow GL's reporting order, whatever the declaration order was.
    const std::vector<std::string> samplerOrder = reportedSamplers(object);
    ASSERT_EQ(samplerOrder.size(), 3u);
    EXPECT_EQ(program->samplers.size(), 3u);
    for (size_t unit = 0; unit < samplerOrder.size(); ++unit) {
        const std::string& name = samplerOrder[unit];
        SCOPED_TRACE(name);
        const SamplerInfo* info = program->findSampler(name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->unit, static_cast<int32_t>(unit));
        EXPECT_EQ(info->type, name == "c" ? GLenum(GL_SAMPLER_CUBE) : GLenum(GL_SAMPLER_2D));
        GLint value = -1;
        glGetUniformiv(object, glGetUniformLocation(object, name.c_str()), &value);
        EXPECT_EQ(value, static_cast<GLint>(unit)); // the program samples that unit
    }

    const struct {
        const char* name;
        GLenum type;
        int32_t count;
    } attributes[] = {
        {"POSITION", GL_FLOAT, 3},
        {"TEXCOORD", GL_FLOAT, 2},
        {"BONE_INDEX", GL_INT, 2},
    };
    // Drivers report gl_InstanceID and gl_VertexID among the active attributes too; the table
    // leaves built-ins out.
    EXPECT_EQ(program->attributes.size(), std::size(attributes));
    for (const auto& a : attributes) {
        SCOPED_TRACE(a.name);
        const AttributeInfo* info = program->findAttribute(a.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type, a.type);
        EXPECT_EQ(info->count, a.count);
        EXPECT_EQ(info->location, glGetAttribLocation(object, a.name));
    }

    ASSERT_EQ(program->uniformBlocks.size(), 1u);
    const UniformBlockInfo& light = program->uniformBlocks.at("Light");
    EXPECT_EQ(light.index, lightBlock);
    EXPECT_EQ(light.size, 32);
    GLint binding = -1;
    glGetActiveUniformBlockiv(object, static_cast<GLuint>(lightBlock), GL_UNIFORM_BLOCK_BINDING,
                              &binding);
    EXPECT_EQ(binding, lightBlock);

    // ModelViewMatrix is declared but unused: no bit and no message.
    EXPECT_EQ(program->standardUniformBits,
              (1u << ModelViewProjectionMatrix) | (1u << NormalMatrix));
    EXPECT_EQ(world.logSince(), std::vector<std::string>{});
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0); // reflection leaves no program in use
}

// GL only finds a location for an active uniform, so the tables miss a standard name only when
// its type is one they do not know: a 64-bit integer here.
TEST_F(ProgramGLTest, StandardNameFoundByGLButMissingFromTheTablesIsLogged)
{
    if (!hasExtension("GL_ARB_gpu_shader_int64"))
        GTEST_SKIP() << "the driver has no 64-bit integer uniforms (llvmpipe has)";
    Program* program = world.twoStage("missing");
    ASSERT_NE(program, nullptr);
    const GLint location = glGetUniformLocation(program->object, "ViewMatrix");
    ASSERT_GE(location, 0);
    EXPECT_EQ(program->findUniform("ViewMatrix"), nullptr);
    EXPECT_EQ(program->standardUniformBits, 1u << ProjectionMatrix);
    EXPECT_EQ(world.logSince(),
              std::vector<std::string>{"found missing uniform ViewMatrix at location "
                                       + std::to_string(location)});
}

namespace {

// The filled stage slots of a program, one letter each: Vertex, Fragment, Geometry, Control,
// Evaluation, Compute.
std::string stageSlots(const Program& program)
{
    std::string slots;
    slots += program.vertexShader ? "V" : "";
    slots += program.fragmentShader ? "F" : "";
    slots += program.geometryShader ? "G" : "";
    slots += program.controlShader ? "C" : "";
    slots += program.evaluationShader ? "E" : "";
    slots += program.computeShader ? "X" : "";
    return slots;
}

} // namespace

TEST_F(ProgramGLTest, BuildersLoadTheirStagesAndNameWhatIsMissing)
{
    using Build = std::function<bool(const std::string&, ShaderLoader&)>;
    const Build transformFeedback = [](const std::string& name, ShaderLoader& loader) {
        return ProgramBuilder::buildTransformFeedback(name, loader, 0, nullptr, 0);
    };
    const std::string locatedCompile = "src/rend/Program : Program::compile +N";
    const std::string stageMessage =
        "You need to supply either a compute shader or tesselation control and eval shaders";
    const struct {
        const char* name;
        Build build;
        const char* program;
        const char* slots; // of the built program; "" when the build fails
        std::vector<std::string> lines;
    } cases[] = {
        {"standard, with nested includes", ProgramBuilder::buildStandard, "standard", "VFG", {}},
        {"two-stage leaves an existing geometry file alone", ProgramBuilder::buildTwoStage,
         "standard", "VF", {}},
        {"transform feedback", transformFeedback, "capture", "VG", {}},
        // Every stage asked for must load: left empty, a slot could still link (a vertex stage
        // alone does) and the program would be filed drawing nothing.
        {"a missing fragment file fails the build", ProgramBuilder::buildTwoStage, "vertexonly", "",
         {"Unable to open shader '@vertexonly.frag' "}},
        {"a missing vertex file fails the build", ProgramBuilder::buildTwoStage, "fragmentonly", "",
         {"Unable to open shader '@fragmentonly.vert' "}},
        {"compute", ProgramBuilder::buildCompute, "count", "X", {}},
        {"compute file missing", ProgramBuilder::buildCompute, "absent", "",
         {"Unable to open shader '@absent.comp' "}},
        {"tessellation", ProgramBuilder::buildTessellation, "patch", "VFCE", {}},
        {"evaluation file missing", ProgramBuilder::buildTessellation, "noeval", "",
         {"Unable to open shader '@noeval.eval' "}},
        {"missing include fails the shader", ProgramBuilder::buildTwoStage, "brokeninclude", "",
         {"@brokeninclude.vert : Unable to open shader include '@absent.glsl' "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRegistries();
        const size_t logStart = world.gl.logLines().size();
        const bool built = *c.slots != '\0';
        EXPECT_EQ(c.build(c.program, world.loader), built);
        EXPECT_EQ(world.logSince(logStart), c.lines);
        Program* program = programRegistry().find(c.program);
        ASSERT_EQ(program != nullptr, built); // only a built program is filed
        if (program) {
            EXPECT_EQ(program->name, c.program);
            EXPECT_EQ(stageSlots(*program), c.slots);
            EXPECT_TRUE(glIsProgram(program->object));
        }
    }

    // The stage check itself, on programs put together from the files there are: a vertex
    // shader alone passes it; a fragment shader alone, or control without evaluation, does not.
    const struct {
        const char* name;
        const char* program;
        std::vector<int32_t> stages;
        std::vector<std::string> lines;
    } checks[] = {
        {"vertex alone", "vertexonly", {VertexShader}, {}},
        {"fragment alone", "fragmentonly", {FragmentShader}, {locatedCompile, stageMessage}},
        {"control without evaluation", "noeval", {VertexShader, FragmentShader, ControlShader},
         {locatedCompile, "You need to supply a tesselation evaluation shader"}},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.name);
        Ref<Program> program(new Program);
        program->name = c.program;
        Ref<Shader>* slots[] = {&program->vertexShader, &program->fragmentShader, &program->geometryShader,
                                &program->controlShader};
        for (int32_t type : c.stages)
            *slots[type] = world.loader.load(world.loader.shaderDirectory + c.program + shaderTypeSuffix(type), type);
        const size_t logStart = world.gl.logLines().size();
        EXPECT_EQ(program->compile(0, nullptr, 0), c.lines.empty());
        EXPECT_EQ(world.logSince(logStart), c.lines);
    }
}

TEST_F(ProgramGLTest, SecondProgramUnderATakenNameIsBuiltButNotFiled)
{
    ASSERT_TRUE(ProgramBuilder::buildTwoStage("mesh", world.loader));
    Program* first = programRegistry().find("mesh");
    ASSERT_NE(first, nullptr);
    const GLuint firstObject = first->object;

    EXPECT_TRUE(ProgramBuilder::buildTwoStage("mesh", world.loader));
    EXPECT_EQ(programRegistry().find("mesh"), first);
    EXPECT_EQ(programRegistry().size(), 1u);
    EXPECT_EQ(first->object, firstObject);
    EXPECT_TRUE(glIsProgram(firstObject));
}

// The driver's info log reaches the log through CheckShaderError / CheckObjectError, behind the
// location text of the unit that compiled or linked.
TEST_F(ProgramGLTest, CompileAndLinkErrorsWriteTheInfoLogAtTheirLocation)
{
    const struct {
        const char* program;
        std::string expected; // a regular expression for one log line
    } cases[] = {
        {"broken", "src/rend/Shader Shader::compile  \\+[0-9]+ : " + shaderFixtures()
                       + "broken\\.vert .*error.*"},
        {"unlinked", "src/rend/Program Program::compile  \\+[0-9]+ : unlinked .*error.*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const size_t logStart = world.gl.logLines().size();
        EXPECT_FALSE(ProgramBuilder::buildTwoStage(c.program, world.loader));
        EXPECT_EQ(programRegistry().find(c.program), nullptr);
        const std::vector<std::string> lines = world.gl.logLines();
        ASSERT_GT(lines.size(), logStart);
        EXPECT_TRUE(std::regex_match(lines[logStart], std::regex(c.expected))) << lines[logStart];
    }
}

TEST_F(ProgramGLTest, TransformFeedbackBuildDeclaresVaryingsWithRasterizationOffOnlyWhileLinking)
{
    const char* const varyings[] = {"captured"};
    GLCalls::start();
    ASSERT_TRUE(ProgramBuilder::buildTransformFeedback("capture", world.loader, 1, varyings, 1));
    GLCalls::stop();
    EXPECT_EQ(GLCalls::named("glEnable"),
              std::vector<std::string>{glCall("glEnable", GL_RASTERIZER_DISCARD)});
    EXPECT_EQ(GLCalls::named("glDisable"),
              std::vector<std::string>{glCall("glDisable", GL_RASTERIZER_DISCARD)});
    EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));

    const GLuint object = programRegistry().find("capture")->object;
    GLint count = 0, mode = 0;
    glGetProgramiv(object, GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
    glGetProgramiv(object, GL_TRANSFORM_FEEDBACK_BUFFER_MODE, &mode);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mode, GL_SEPARATE_ATTRIBS);
    char name[32] = {};
    GLsizei size = 0;
    GLenum type = 0;
    glGetTransformFeedbackVarying(object, 0, sizeof(name), nullptr, &size, &type, name);
    EXPECT_STREQ(name, "captured");
    EXPECT_EQ(type, GLenum(GL_FLOAT_VEC3));

    // Without varyings the build never touches rasterization.
    GLCalls::start();
    ASSERT_TRUE(ProgramBuilder::buildTwoStage("mesh", world.loader));
    GLCalls::stop();
    EXPECT_TRUE(GLCalls::named("glEnable").empty());
    EXPECT_TRUE(GLCalls::named("glDisable").empty());
}

namespace {

std::vector<float> uniformValues(GLuint program, const char* name, size_t count)
{
    std::vector<float> values(16, 0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    values.resize(count);
    return values;
}

} // namespace

TEST_F(ProgramGLTest, UniformSettersWriteTheNamedUniform)
{
    Program* program = world.twoStage("setters");
    ASSERT_NE(program, nullptr);
    program->bind();

    // Row-major with a translation at 3, 7 and 11; GL stores columns, so it reads back at 12..14.
    const float rowMajor4[16] = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0, 0, 0, 1};
    const float rowMajor3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float five[5] = {1, 2, 3, 4, 5};
    const float four[4] = {0.5f, 0.25f, 0.125f, 1};
    const struct {
        const char* name;
        std::function<void(Program&)> set;
        const char* readName;
        std::vector<float> expected;
    } cases[] = {
        {"1f", [](Program& p) { p.setUniform1f("scale", 2.5f); }, "scale", {2.5f}},
        {"1fv writes five values", [&](Program& p) { p.setUniform1fv("weights", five); },
         "weights[4]", {5}},
        {"2f", [](Program& p) { p.setUniform2f("offset2", 1, 2); }, "offset2", {1, 2}},
        {"3f", [](Program& p) { p.setUniform3f("offset3", 1, 2, 3); }, "offset3", {1, 2, 3}},
        {"4fv", [&](Program& p) { p.setUniform4fv("color", four); }, "color",
         {0.5f, 0.25f, 0.125f, 1}},
        {"matrix 4 transposed",
         [&](Program& p) { p.setUniformMatrix4fv("WorldMatrix", rowMajor4); }, "WorldMatrix",
         {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 10, 20, 30, 1}},
        {"matrix 3 transposed",
         [&](Program& p) { p.setUniformMatrix3fv("NormalMatrix", rowMajor3); }, "NormalMatrix",
         {1, 4, 7, 2, 5, 8, 3, 6, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*program);
        EXPECT_EQ(uniformValues(program->object, c.readName, c.expected.size()), c.expected);
    }

    // A block member's entry holds its byte offset, not a location: writing there would hit
    // whichever default-block uniform owns that number. Neither it nor an unknown name writes.
    const UniformInfo* member = program->findUniform("blockFirst");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->block,
              static_cast<int32_t>(glGetUniformBlockIndex(program->object, "Block")));
    GLCalls::start();
    program->setUniform4fv("blockFirst", four);
    program->setUniform1f("noSuchUniform", 1.0f);
    program->setUniform4fv("color", four);
    GLCalls::stop();
    EXPECT_EQ(GLCalls::calls(), std::vector<std::string>{glCall(
                                    "glUniform4fv", program->findUniform("color")->location, 1,
                                    four)});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(world.logSince(), std::vector<std::string>{});
}

TEST_F(ProgramGLTest, SetterErrorNamesTheProgramOnTheNextLine)
{
    Program* program = world.twoStage("setters");
    ASSERT_NE(program, nullptr);
    program->bind();
    program->setUniform1f("WorldMatrix", 1.0f); // a float into a mat4
    EXPECT_EQ(world.logSince(),
              (std::vector<std::string>{
                  "src/rend/Program Program::setUniform1f  +N : GL_INVALID_OPERATION", "setters"}));
}

TEST_F(ProgramGLTest, BindAndUnbindBindTheAttachedSamplerObjects)
{
    Program* program = world.twoStage("reflect");
    ASSERT_NE(program, nullptr);
    Ref<Sampler> sampler(new Sampler);
    glGenSamplers(1, &sampler->name);
    program->attachSampler(sampler.get(), 2);
    EXPECT_TRUE(program->hasSamplerForUnit(2));
    EXPECT_FALSE(program->hasSamplerForUnit(0));

    GLCalls::start();
    program->bind();
    program->unbind();
    GLCalls::stop();
    EXPECT_EQ(GLCalls::calls(), (std::vector<std::string>{
                                    glCall("glUseProgram", program->object),
                                    glCall("glBindSampler", 2u, sampler->name),
                                    glCall("glBindSampler", 2u, 0u),
                                    glCall("glUseProgram", 0u),
                                }));
    EXPECT_EQ(world.logSince(), std::vector<std::string>{});
}

TEST_F(ProgramGLTest, DestroyDeletesTheObjectAndEmptiesTheNameTables)
{
    Program* program = world.twoStage("reflect");
    ASSERT_NE(program, nullptr);
    const GLuint object = program->object;
    program->destroy();
    EXPECT_EQ(program->object, 0u);
    EXPECT_FALSE(glIsProgram(object));
    EXPECT_TRUE(program->uniforms.empty());
    EXPECT_TRUE(program->samplers.empty());
    EXPECT_TRUE(program->attributes.empty());
    EXPECT_EQ(program->uniformBlocks.size(), 1u); // what the program was built for stays
}
