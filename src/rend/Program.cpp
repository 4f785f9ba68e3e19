// Program (stub until the full implementation lands).
#include "rend/Program.h"

#include "rend/Sampler.h"

GLenum transformFeedbackModeToGL(int32_t) { return GL_INTERLEAVED_ATTRIBS; }
Program::~Program() {}
bool Program::compile(int32_t, const char* const*, int32_t) { return false; }
void Program::populateMaps() {}
void Program::bind() {}
void Program::unbind() {}
void Program::destroy() {}
void Program::transformFeedbackVaryings(int32_t, const char* const*, int32_t) {}
void Program::setUniform1f(const std::string&, float) {}
void Program::setUniform1fv(const std::string&, const float*) {}
void Program::setUniform2f(const std::string&, float, float) {}
void Program::setUniform3f(const std::string&, float, float, float) {}
void Program::setUniform4fv(const std::string&, const float*) {}
void Program::setUniformMatrix3fv(const std::string&, const float*) {}
void Program::setUniformMatrix4fv(const std::string&, const float*) {}
void Program::attachSampler(Sampler*, int32_t) {}
bool Program::hasSamplerForUnit(int32_t) const { return false; }
const UniformInfo* Program::findUniform(const std::string&) const { return nullptr; }
const AttributeInfo* Program::findAttribute(const std::string&) const { return nullptr; }
const SamplerInfo* Program::findSampler(const std::string&) const { return nullptr; }
