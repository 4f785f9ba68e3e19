// Vertex arrays: a GL vertex array that records, once, how a vertex buffer's semantics feed a
// program's attribute locations, plus the index buffer. The builder leaves vertex array 0 bound
// and every attribute array it enabled disabled again on the default array: the device binds an
// array before every draw, so nothing it caches is disturbed.
#include "rend/VertexArrayObject.h"

#include "rend/DeviceError.h"
#include "rend/Program.h"

#include <cstdint>

static const char* const sourceUnit = "src/rend/VertexArrayObject";

VertexArrayObject::~VertexArrayObject()
{
    destroy();
}

void VertexArrayObject::create()
{
    // A second create would orphan the first GL array; keep it instead.
    if (name != 0)
        return;
    glGenVertexArrays(1, &name);
    CHECK_GL("VertexArrayObject::create");
}

void VertexArrayObject::bind()
{
    glBindVertexArray(name);
    CHECK_GL("VertexArrayObject::bind");
}

void VertexArrayObject::unbind()
{
    glBindVertexArray(0);
    CHECK_GL("VertexArrayObject::unbind");
}

void VertexArrayObject::destroy()
{
    if (name == 0)
        return;
    glDeleteVertexArrays(1, &name);
    CHECK_GL("VertexArrayObject::destroy");
    name = 0;
}

namespace {

// The program's attribute for one description, or null when the program does not declare the
// semantic (skipped without a message: a depth-only program has no NORMAL, for one).
const AttributeInfo* attributeFor(Program* program, const VertexAttribute& description)
{
    return program ? program->findAttribute(semanticName(description.semantic)) : nullptr;
}

} // namespace

Ref<VertexArrayObject> VertexArrayObjectBuilder::buildVertexArrayObject(
    Program* program, VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer)
{
    Ref<VertexArrayObject> array(new VertexArrayObject);
    array->create();
    array->bind();

    if (vertexBuffer) {
        vertexBuffer->bind();
        for (int32_t i = 0; i < vertexBuffer->attributeCount; ++i) {
            const VertexAttribute& description = vertexBuffer->attributes[i];
            const AttributeInfo* attribute = attributeFor(program, description);
            if (!attribute)
                continue;
            glVertexAttribPointer(attribute->location, attribute->count, attribute->type,
                                  GL_FALSE, vertexBuffer->stride,
                                  reinterpret_cast<const void*>(
                                      static_cast<uintptr_t>(description.offset)));
            CHECK_GL("VertexArrayObjectBuilder::buildVertexArrayObject");
            glEnableVertexAttribArray(attribute->location);
            CHECK_GL("VertexArrayObjectBuilder::buildVertexArrayObject");
        }
    }

    if (indexBuffer) {
        indexBuffer->bind(); // recorded by the array
        // Only 2- and 4-byte indices exist for the draws; any other size keeps 2.
        if (indexBuffer->indexSize == 2 || indexBuffer->indexSize == 4)
            array->indexSize = indexBuffer->indexSize;
    }

    array->unbind();

    if (vertexBuffer) {
        for (int32_t i = 0; i < vertexBuffer->attributeCount; ++i) {
            const AttributeInfo* attribute = attributeFor(program, vertexBuffer->attributes[i]);
            if (!attribute)
                continue;
            glDisableVertexAttribArray(attribute->location);
            CHECK_GL("VertexArrayObjectBuilder::buildVertexArrayObject");
        }
        vertexBuffer->unbind();
    }
    if (indexBuffer)
        indexBuffer->unbind();
    return array;
}
