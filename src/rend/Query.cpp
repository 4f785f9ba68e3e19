// Query: GPU queries (primitives generated or written, samples passed, time elapsed). A query
// is pending from end until its result is read; reading waits for the GPU.
#include "rend/Query.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/Query";

namespace {
const GLenum queryTypes[] = {
    GL_PRIMITIVES_GENERATED, GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, GL_SAMPLES_PASSED,
    GL_ANY_SAMPLES_PASSED, GL_TIME_ELAPSED,
};
enum : int32_t { QueryTypeCount = 5 };
} // namespace

// A type outside the table gives 0, which GL rejects with a logged error.
GLenum queryTypeToGL(int32_t type)
{
    return type >= 0 && type < QueryTypeCount ? queryTypes[type] : 0;
}

Query::~Query() { destroy(); }

void Query::create()
{
    destroy(); // creating again replaces the GL query rather than leaking it
    glGenQueries(1, &name);
    CHECK_GL("Query::create");
    pending = false;
}

void Query::begin()
{
    glBeginQuery(target(), name);
    CHECK_GL("Query::begin");
}

void Query::end()
{
    glEndQuery(target());
    CHECK_GL("Query::end");
    pending = true;
}

uint32_t Query::getResult()
{
    result = 0;
    GLuint value = 0;
    glGetQueryObjectuiv(name, GL_QUERY_RESULT, &value);
    CHECK_GL("Query::getResult");
    result = value;
    pending = false;
    return result;
}

void Query::destroy()
{
    if (!name)
        return;
    glDeleteQueries(1, &name);
    CHECK_GL("Query::destroy");
    name = 0;
}
