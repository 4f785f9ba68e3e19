// Shader stage (stub until the full implementation lands).
#include "rend/Shader.h"

GLenum shaderTypeToGL(int32_t) { return GL_VERTEX_SHADER; }
const char* shaderTypeSuffix(int32_t) { return ".vert"; }
Shader::~Shader() {}
bool Shader::compile() { return false; }
