// Shader: one stage compiled from its expanded source. The GL object is 0 until compiled and 0
// again after a failed compile; it lives as long as the Shader, attached or not, since programs
// never detach their stages.
#include "rend/Shader.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/Shader";

namespace {

const GLenum shaderStages[] = {
    GL_VERTEX_SHADER,          GL_FRAGMENT_SHADER,        GL_GEOMETRY_SHADER,
    GL_TESS_CONTROL_SHADER,    GL_TESS_EVALUATION_SHADER, GL_COMPUTE_SHADER,
};
const char* const shaderSuffixes[] = {".vert", ".frag", ".geom", ".ctrl", ".eval", ".comp"};
const int32_t shaderTypeCount = 6;

bool validType(int32_t type)
{
    return type >= 0 && type < shaderTypeCount;
}

void deleteShader(GLuint& object, const char* operation)
{
    if (object == 0)
        return;
    glDeleteShader(object);
    CHECK_GL(operation);
    object = 0;
}

} // namespace

GLenum shaderTypeToGL(int32_t type)
{
    return validType(type) ? shaderStages[type] : GL_NONE;
}

const char* shaderTypeSuffix(int32_t type)
{
    return validType(type) ? shaderSuffixes[type] : "";
}

Shader::~Shader()
{
    deleteShader(object, "Shader::~Shader");
}

bool Shader::compile()
{
    // Programs recompile tessellation and compute stages on every link: drop the old object
    // rather than leak it (GL keeps it alive while a program still has it attached).
    deleteShader(object, "Shader::compile");
    object = glCreateShader(shaderTypeToGL(type));
    CHECK_GL("Shader::compile");
    if (object == 0)
        return false;
    // The length is passed because the source is raw file bytes and may hold a NUL.
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(object, 1, &text, &length);
    CHECK_GL("Shader::compile");
    glCompileShader(object);
    CHECK_GL("Shader::compile");
    GLint status = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &status);
    CHECK_GL("Shader::compile");
    // Written either way: on success the log holds the driver's warnings.
    CheckShaderError(object, __LINE__, name.c_str());
    if (status == GL_TRUE)
        return true;
    deleteShader(object, "Shader::compile");
    return false;
}
