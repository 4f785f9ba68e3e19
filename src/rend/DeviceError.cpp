// DeviceError: GL error, framebuffer status and info-log reporting into the log.
#include "rend/DeviceError.h"

#include "core/Log.h"

#include <string>
#include <vector>

// Named sourceUnit because CHECK_GL expands to a use of that name; writeInfoLog's own checks
// report under it.
static const char* const sourceUnit = "src/rend/DeviceError";

namespace {

std::string location(const char* file, const char* operation, int line)
{
    return std::string(file) + " " + operation + "  +" + std::to_string(line);
}

// Each name starts with " : " so it can be appended straight after the location text.
const char* errorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return " : GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return " : GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return " : GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return " : GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return " : GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return " : GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return " : GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return " : UNKNOWN GL ERROR\n";
    }
}

const char* framebufferStatusName(GLenum status)
{
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return " : GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return " : GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return " : GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return " : GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return " : GL_FRAMEBUFFER_UNSUPPORTED";
    default: return " : UNKNOWN FRAMEBUFFER ERROR";
    }
}

using GetIv = void (*)(GLuint, GLenum, GLint*);
using GetLog = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Writes an object's info log when it holds more than its terminator.
void writeInfoLog(GLuint object, int line, const char* name, GetIv getIv, GetLog getLog,
                  const char* checkOperation, const char* operation, const char* file)
{
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    CHECK_GL(checkOperation);
    // The reported length counts the terminator, so 0 or 1 means the log holds no text.
    if (length <= 1)
        return;
    // One byte more than the log, all zeroed, so text.data() ends in a terminator even if the
    // driver writes fewer bytes.
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, 0);
    getLog(object, length, nullptr, text.data());
    CHECK_GL(checkOperation);
    Log::instance()->writeLine(location(file, operation, line) + " : " + name + " " + text.data());
}

} // namespace

void checkGLError(int line, const char* operation, const char* file, const char* extra)
{
    // glGetError yields one error per call, so each check reports at most one error.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    Log* log = Log::instance();
    log->writeLine(location(file, operation, line) + errorName(error));
    if (extra)
        log->writeLine(extra);
}

void checkFramebufferStatus(GLenum status)
{
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return;
    // The location text is fixed, whatever code passed this status.
    Log::instance()->writeLine(location("src/rend/Framebuffer", "Framebuffer::create", 199)
                               + framebufferStatusName(status));
}

void CheckObjectError(GLuint program, int line, const char* name)
{
    // Reads a program's log with the program getters; the log line is attributed to
    // Program::compile.
    writeInfoLog(program, line, name, glGetProgramiv, glGetProgramInfoLog, "CheckObjectError",
                 "Program::compile", "src/rend/Program");
}

void CheckShaderError(GLuint shader, int line, const char* name)
{
    // The same report as CheckObjectError, but for a shader object, through the shader getters.
    writeInfoLog(shader, line, name, glGetShaderiv, glGetShaderInfoLog, "CheckShaderError",
                 "Shader::compile", "src/rend/Shader");
}
