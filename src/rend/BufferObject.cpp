// GPU buffers: the GL buffer behind BufferObject and its two kinds, and the index tables that
// turn the engine's stored target, usage and access indices into GL values. A buffer holds at
// most one GL name for its life: create refuses a second one so an existing store never leaks.
#include "rend/BufferObject.h"

#include "rend/DeviceError.h"

#include <cstddef>

static const char* const sourceUnit = "src/rend/BufferObject";

namespace {

const char* const semanticNames[] = {
    "POSITION", "NORMAL", "COLOR", "TANGENT", "TEXCOORD", "BONE_INDEX", "BONE_WEIGHT", "UNKNOWN",
};

const GLenum bufferTargets[] = {
    GL_ARRAY_BUFFER,          GL_ELEMENT_ARRAY_BUFFER,      GL_PIXEL_PACK_BUFFER,
    GL_PIXEL_UNPACK_BUFFER,   GL_UNIFORM_BUFFER,            GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_TEXTURE_BUFFER,        GL_DRAW_INDIRECT_BUFFER,      GL_DISPATCH_INDIRECT_BUFFER,
    GL_ATOMIC_COUNTER_BUFFER, GL_SHADER_STORAGE_BUFFER,
};

const GLenum bufferUsages[] = {
    GL_STREAM_DRAW, GL_STREAM_READ, GL_STREAM_COPY, GL_STATIC_DRAW,  GL_STATIC_READ,
    GL_STATIC_COPY, GL_DYNAMIC_DRAW, GL_DYNAMIC_READ, GL_DYNAMIC_COPY,
};

const GLenum mapAccesses[] = {GL_READ_ONLY, GL_WRITE_ONLY, GL_READ_WRITE, GL_NONE};

// Indices come from files and records: one outside its table gives the fallback (GL_NONE makes
// the GL call fail with a logged error) instead of reading past the table.
template <class T, size_t N>
T lookup(const T (&table)[N], int32_t index, T fallback)
{
    return (index >= 0 && static_cast<size_t>(index) < N) ? table[index] : fallback;
}

} // namespace

const char* semanticName(int32_t semantic)
{
    return lookup(semanticNames, semantic, semanticNames[SemanticUnknown]);
}

GLenum bufferTargetToGL(int32_t target)
{
    return lookup(bufferTargets, target, static_cast<GLenum>(GL_NONE));
}

GLenum bufferUsageToGL(int32_t usage)
{
    return lookup(bufferUsages, usage, static_cast<GLenum>(GL_NONE));
}

GLenum mapAccessToGL(int32_t access)
{
    return lookup(mapAccesses, access, static_cast<GLenum>(GL_NONE));
}

BufferObject::~BufferObject()
{
    destroy();
}

bool BufferObject::create()
{
    if (name != 0)
        return false;
    glGenBuffers(1, &name);
    CHECK_GL("BufferObject::create");
    return true;
}

void BufferObject::bind()
{
    glBindBuffer(bufferTargetToGL(target), name);
    CHECK_GL("BufferObject::bind");
}

void BufferObject::unbind()
{
    glBindBuffer(bufferTargetToGL(target), 0);
    CHECK_GL("BufferObject::unbind");
}

bool BufferObject::bufferData(int32_t newUsage, GLsizeiptr size, const void* data)
{
    usage = newUsage;
    glBufferData(bufferTargetToGL(target), size, data, bufferUsageToGL(usage));
    CHECK_GL("BufferObject::bufferData");
    return true;
}

void* BufferObject::map()
{
    access = 1;
    void* memory = glMapBuffer(bufferTargetToGL(target), GL_WRITE_ONLY);
    CHECK_GL("BufferObject::map");
    return memory;
}

void* BufferObject::mapRange(GLintptr offset, GLsizeiptr length, GLbitfield accessBits)
{
    access = 1;
    void* memory = glMapBufferRange(bufferTargetToGL(target), offset, length, accessBits);
    CHECK_GL("BufferObject::mapRange");
    return memory;
}

void BufferObject::flushRange(GLintptr offset, GLsizeiptr length)
{
    glFlushMappedBufferRange(bufferTargetToGL(target), offset, length);
    CHECK_GL("BufferObject::flushRange");
}

GLint64 BufferObject::storeSize()
{
    GLint64 bytes = 0;
    glGetBufferParameteri64v(bufferTargetToGL(target), GL_BUFFER_SIZE, &bytes);
    CHECK_GL("BufferObject::storeSize");
    return bytes;
}

void BufferObject::unmap()
{
    glUnmapBuffer(bufferTargetToGL(target));
    CHECK_GL("BufferObject::unmap");
}

void BufferObject::destroy()
{
    if (name == 0)
        return;
    glDeleteBuffers(1, &name);
    CHECK_GL("BufferObject::destroy");
    name = 0;
}

// The definition that lets callers bind the constant by reference (std::min, test macros).
const int32_t VertexBuffer::maxAttributes;

bool VertexBuffer::addAttribute(int32_t semantic, int32_t offset, int32_t components)
{
    // An offset equal to the stride is accepted: producers describe a trailing zero-size field
    // that way. Callers ignore the answer, so a refusal only drops the description.
    if (attributeCount >= maxAttributes || offset < 0 || offset > stride)
        return false;
    attributes[attributeCount++] = VertexAttribute{semantic, offset, components};
    return true;
}
