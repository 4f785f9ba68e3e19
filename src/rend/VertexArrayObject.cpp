// Vertex arrays (stub until the full implementation lands).
#include "rend/VertexArrayObject.h"

#include "rend/Program.h"

VertexArrayObject::~VertexArrayObject() {}
void VertexArrayObject::create() {}
void VertexArrayObject::bind() {}
void VertexArrayObject::unbind() {}
void VertexArrayObject::destroy() {}
namespace VertexArrayObjectBuilder {
Ref<VertexArrayObject> buildVertexArrayObject(Program*, VertexBuffer*, IndexBuffer*)
{
    return nullptr;
}
} // namespace VertexArrayObjectBuilder
