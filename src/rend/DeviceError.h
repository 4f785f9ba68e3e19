// The check that follows every GL call of the engine: one glGetError, and when it reports
// something one log line naming the source unit, the operation and the line. Execution always
// goes on. Shader and program info logs and framebuffer status are reported the same way.
#pragma once

#include <GL/glew.h>

// Location text: file, a blank, operation, a blank, " +" and the line, then " : " and the error
// name. extra, when given, follows on a line of its own (error case only).
void checkGLError(int line, const char* operation, const char* file, const char* extra = nullptr);
void checkFramebufferStatus(GLenum status);
void CheckObjectError(GLuint program, int line, const char* name);
void CheckShaderError(GLuint shader, int line, const char* name);

// Each unit defines its own `static const char* const sourceUnit = "src/rend/Device";`.
#define CHECK_GL(operation) checkGLError(__LINE__, (operation), sourceUnit)
#define CHECK_GL_EXTRA(operation, extra) checkGLError(__LINE__, (operation), sourceUnit, (extra))
