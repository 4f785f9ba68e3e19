// GPU buffers: the base BufferObject and its kinds, VertexBuffer (an interleaved layout described
// by semantic) and IndexBuffer (2- or 4-byte indices). Records store engine indices; the tables
// below turn them into GL values.
#pragma once

#include "core/Object.h"

#include <GL/glew.h>

// Vertex attribute semantics; shaders declare their inputs under these names.
enum Semantic : int32_t {
    SemanticPosition = 0,
    SemanticNormal = 1,
    SemanticColor = 2,
    SemanticTangent = 3,
    SemanticTexcoord = 4,
    SemanticBoneIndex = 5,
    SemanticBoneWeight = 6,
    SemanticUnknown = 7,
};
// "POSITION", "NORMAL", "COLOR", "TANGENT", "TEXCOORD", "BONE_INDEX", "BONE_WEIGHT", "UNKNOWN".
const char* semanticName(int32_t semantic);

// Buffer targets: 0 array, 1 element array, 2 pixel pack, 3 pixel unpack, 4 uniform,
// 5 transform feedback, 6 texture, 7 draw indirect, 8 dispatch indirect, 9 atomic counter,
// 10 shader storage.
GLenum bufferTargetToGL(int32_t target);
// Usages: 0..2 stream draw/read/copy, 3..5 static, 6..8 dynamic.
GLenum bufferUsageToGL(int32_t usage);
// Map access: 0 read only, 1 write only, 2 read-write, 3 none.
GLenum mapAccessToGL(int32_t access);

enum BufferUsage : int32_t {
    StreamDraw = 0, StreamRead, StreamCopy, StaticDraw, StaticRead, StaticCopy,
    DynamicDraw, DynamicRead, DynamicCopy,
};

class BufferObject : public Object {
public:
    explicit BufferObject(int32_t target = 0) : target(target) {}
    ~BufferObject() override;

    // False, keeping the first name, when the buffer already exists.
    bool create();
    void bind();
    void unbind();
    bool bufferData(int32_t usage, GLsizeiptr size, const void* data);
    // Write-only; the caller binds first and unmaps (and unbinds) when done.
    void* map();
    // Maps [offset, offset + length) with glMapBufferRange access bits (write, invalidate,
    // explicit flush...); the caller binds first. Null when the range cannot be mapped.
    void* mapRange(GLintptr offset, GLsizeiptr length, GLbitfield accessBits);
    // Within a range mapped with GL_MAP_FLUSH_EXPLICIT_BIT; offset counts from the mapping.
    void flushRange(GLintptr offset, GLsizeiptr length);
    void unmap();
    // The bound buffer's store in bytes: 0 when bufferData could not make it.
    GLint64 storeSize();
    void destroy();

    int32_t target;
    int32_t access = 3;
    int32_t usage = StaticDraw;
    GLuint name = 0;
};

class IndexBuffer : public BufferObject {
public:
    IndexBuffer() : BufferObject(1) {}
    int32_t indexSize = 2;
};

struct VertexAttribute {
    int32_t semantic = SemanticPosition;
    int32_t offset = 0;
    int32_t components = 0; // informational: binding takes count and type from the program
};

class VertexBuffer : public BufferObject {
public:
    static const int32_t maxAttributes = 7;

    VertexBuffer() : BufferObject(0) {}
    // Refused when full, when offset is negative or when it is beyond the stride: set the
    // stride first.
    bool addAttribute(int32_t semantic, int32_t offset, int32_t components);

    VertexAttribute attributes[maxAttributes];
    int32_t attributeCount = 0;
    int32_t stride = 0;
    bool flag = false;
};
