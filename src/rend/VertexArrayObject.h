// A vertex array: the binding of a vertex buffer's semantics to a program's attribute locations,
// plus the index buffer, recorded once by the builder and immutable afterwards.
#pragma once

#include "core/Object.h"
#include "rend/BufferObject.h"

class Program;

class VertexArrayObject : public Object {
public:
    ~VertexArrayObject() override;
    void create();
    void bind();
    void unbind();
    void destroy();

    GLuint name = 0;
    int32_t indexSize = 2;
    Ref<Object> owned; // kept alive with the array
};

namespace VertexArrayObjectBuilder {
// Matches the buffer's semantics against the program's active attributes; semantics the program
// does not declare are skipped silently. indexBuffer may be null. Leaves vertex array 0 bound.
Ref<VertexArrayObject> buildVertexArrayObject(Program* program, VertexBuffer* vertexBuffer,
                                              IndexBuffer* indexBuffer);
} // namespace VertexArrayObjectBuilder
