// GPU buffers (stub until the full implementation lands).
#include "rend/BufferObject.h"

const char* semanticName(int32_t) { return "UNKNOWN"; }
GLenum bufferTargetToGL(int32_t) { return GL_ARRAY_BUFFER; }
GLenum bufferUsageToGL(int32_t) { return GL_STATIC_DRAW; }
GLenum mapAccessToGL(int32_t) { return GL_WRITE_ONLY; }
BufferObject::~BufferObject() {}
bool BufferObject::create() { return false; }
void BufferObject::bind() {}
void BufferObject::unbind() {}
bool BufferObject::bufferData(int32_t, GLsizeiptr, const void*) { return false; }
void* BufferObject::map() { return nullptr; }
void BufferObject::unmap() {}
void BufferObject::destroy() {}
bool VertexBuffer::addAttribute(int32_t, int32_t, int32_t) { return false; }
