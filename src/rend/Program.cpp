// Program: attaches its stages, links, and answers uniform, sampler, attribute and block lookups
// by name (the tables are built in ProgramReflection.cpp). The GL object is 0 until compile and
// 0 again after any failure, so a failed program is just an empty object to release.
#include "rend/Program.h"

#include "core/Log.h"
#include "rend/DeviceError.h"
#include "rend/Sampler.h"

static const char* const sourceUnit = "src/rend/Program";
// Binding a program binds its sampler objects; GL errors there are the sampler's.
static const char* const samplerUnit = "src/rend/Sampler";

GLenum transformFeedbackModeToGL(int32_t mode)
{
    static const GLenum modes[] = {GL_INTERLEAVED_ATTRIBS, GL_SEPARATE_ATTRIBS};
    return (mode == 0 || mode == 1) ? modes[mode] : GL_NONE;
}

Program::Program() = default;

Program::~Program()
{
    if (object != 0)
        destroy();
}

namespace {

void logCompileFault(int line, const char* message)
{
    Log::instance()->writeLocated(sourceUnit, "Program::compile", line, message);
}

// A stage that is attached as it is when it already has a GL object (the vertex, fragment and
// geometry stages) or compiled afresh every time (tessellation and compute).
bool attachStage(GLuint program, Shader* shader, bool alwaysCompile)
{
    if ((alwaysCompile || shader->object == 0) && !shader->compile())
        return false;
    glAttachShader(program, shader->object);
    CHECK_GL("Program::compile");
    return true;
}

} // namespace

bool Program::compile(int32_t count, const char* const* varyings, int32_t mode)
{
    if (!vertexShader && !controlShader && !evaluationShader && !computeShader) {
        logCompileFault(__LINE__,
                        "You need to supply either a compute shader or tesselation control and "
                        "eval shaders");
        return false;
    }
    // Compiling again must not orphan the previous GL program.
    if (object != 0)
        destroy();
    object = glCreateProgram();
    CHECK_GL("Program::compile");

    for (Shader* shader : {vertexShader.get(), fragmentShader.get(), geometryShader.get()}) {
        if (shader && !attachStage(object, shader, false)) {
            destroy();
            return false;
        }
    }
    if (controlShader) {
        if (!evaluationShader) {
            logCompileFault(__LINE__, "You need to supply a tesselation evaluation shader");
            destroy();
            return false;
        }
        if (!attachStage(object, controlShader.get(), true)
            || !attachStage(object, evaluationShader.get(), true)) {
            destroy();
            return false;
        }
    }
    if (computeShader && !attachStage(object, computeShader.get(), true)) {
        destroy();
        return false;
    }

    const bool withVaryings = count > 0 && varyings;
    if (withVaryings) {
        transformFeedbackVaryings(count, varyings, mode);
        // Capture-only programs link with rasterization off; the device's flag stays as it is
        // because it is switched back right after.
        glEnable(GL_RASTERIZER_DISCARD);
        CHECK_GL("Program::compile");
    }
    glLinkProgram(object);
    CHECK_GL("Program::compile");
    GLint linked = GL_FALSE;
    glGetProgramiv(object, GL_LINK_STATUS, &linked);
    CHECK_GL("Program::compile");

    if (linked != GL_TRUE) {
        if (withVaryings) {
            glDisable(GL_RASTERIZER_DISCARD);
            CHECK_GL("Program::compile");
        }
        CheckObjectError(object, __LINE__, name.c_str());
        destroy();
        return false;
    }

    populateMaps();
    glValidateProgram(object);
    CHECK_GL("Program::compile");
    GLint validated = GL_FALSE;
    glGetProgramiv(object, GL_VALIDATE_STATUS, &validated);
    CHECK_GL("Program::compile");
    if (withVaryings) {
        glDisable(GL_RASTERIZER_DISCARD);
        CHECK_GL("Program::compile");
    }
    // Written either way: on success the log holds the driver's warnings.
    CheckObjectError(object, __LINE__, name.c_str());
    if (validated == GL_TRUE)
        return true;
    destroy();
    return false;
}

void Program::bind()
{
    glUseProgram(object);
    CHECK_GL("Program::bind");
    for (size_t i = 0; i < samplerObjects.size(); ++i) {
        glBindSampler(samplerUnits[i], samplerObjects[i]->name);
        checkGLError(__LINE__, "Sampler::bind", samplerUnit);
    }
}

void Program::unbind()
{
    for (size_t i = 0; i < samplerObjects.size(); ++i) {
        glBindSampler(samplerUnits[i], 0);
        checkGLError(__LINE__, "Sampler::unbind", samplerUnit);
    }
    glUseProgram(0);
    CHECK_GL("Program::unbind");
}

void Program::destroy()
{
    // The uniform block table and the sampler objects stay: they describe what the program was
    // built for, not the GL object.
    if (object != 0) {
        glDeleteProgram(object);
        CHECK_GL("Program::destroy");
        object = 0;
    }
    samplers.clear();
    uniforms.clear();
    attributes.clear();
}

void Program::transformFeedbackVaryings(int32_t count, const char* const* varyings, int32_t mode)
{
    glTransformFeedbackVaryings(object, count, varyings, transformFeedbackModeToGL(mode));
    CHECK_GL("Program::transformFeedbackVaryings");
}

namespace {

// The location a setter may write, or null. A uniform-block member's entry holds its byte offset
// in the block, not a location: writing there would hit whichever default-block uniform happens
// to own that number, so block members are set through their buffer only.
const UniformInfo* settable(const Program& program, std::string_view name)
{
    const UniformInfo* uniform = program.findUniform(name);
    return (uniform && uniform->block < 0) ? uniform : nullptr;
}

} // namespace

void Program::setUniform1f(std::string_view uniformName, float value)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniform1f(uniform->location, value);
        CHECK_GL_EXTRA("Program::setUniform1f", name.c_str());
    }
}

void Program::setUniform1fv(std::string_view uniformName, const float* values)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniform1fv(uniform->location, 5, values);
        CHECK_GL_EXTRA("Program::setUniform1fv", name.c_str());
    }
}

void Program::setUniform2f(std::string_view uniformName, float x, float y)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniform2f(uniform->location, x, y);
        CHECK_GL_EXTRA("Program::setUniform2f", name.c_str());
    }
}

void Program::setUniform3f(std::string_view uniformName, float x, float y, float z)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniform3f(uniform->location, x, y, z);
        CHECK_GL_EXTRA("Program::setUniform3f", name.c_str());
    }
}

void Program::setUniform3fv(std::string_view uniformName, const float* values, int32_t count)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniform3fv(uniform->location, count, values);
        CHECK_GL_EXTRA("Program::setUniform3fv", name.c_str());
    }
}

void Program::setUniform4fv(std::string_view uniformName, const float* values)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniform4fv(uniform->location, 1, values);
        CHECK_GL_EXTRA("Program::setUniform4fv", name.c_str());
    }
}

void Program::setUniformMatrix3fv(std::string_view uniformName, const float* values)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniformMatrix3fv(uniform->location, 1, GL_TRUE, values);
        CHECK_GL_EXTRA("Program::setUniformMatrix3fv", name.c_str());
    }
}

void Program::setUniformMatrix4fv(std::string_view uniformName, const float* values)
{
    if (const UniformInfo* uniform = settable(*this, uniformName)) {
        glUniformMatrix4fv(uniform->location, 1, GL_TRUE, values);
        CHECK_GL_EXTRA("Program::setUniformMatrix4fv", name.c_str());
    }
}

void Program::attachSampler(Sampler* sampler, int32_t unit)
{
    if (!sampler)
        return;
    samplerObjects.emplace_back(sampler);
    samplerUnits.push_back(unit);
}

bool Program::hasSamplerForUnit(int32_t unit) const
{
    for (int32_t attached : samplerUnits)
        if (attached == unit)
            return true;
    return false;
}

namespace {

template <class Info>
const Info* findIn(const std::map<std::string, Info, std::less<>>& table, std::string_view name)
{
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

const UniformInfo* Program::findUniform(std::string_view uniformName) const
{
    return findIn(uniforms, uniformName);
}

const AttributeInfo* Program::findAttribute(std::string_view attributeName) const
{
    return findIn(attributes, attributeName);
}

const SamplerInfo* Program::findSampler(std::string_view samplerName) const
{
    return findIn(samplers, samplerName);
}
