// A GPU query (primitives generated or written, samples passed, time elapsed).
#pragma once

#include "core/Object.h"

#include <GL/glew.h>

// The query types, in the order of the type table.
enum QueryType : int32_t {
    QueryPrimitivesGenerated = 0, QueryTransformFeedbackPrimitivesWritten, QuerySamplesPassed,
    QueryAnySamplesPassed, QueryTimeElapsed,
};
GLenum queryTypeToGL(int32_t type);

class Query : public Object {
public:
    explicit Query(int32_t type = 0) : type(type) {}
    ~Query() override;

    void create();
    void begin();
    void end();
    // Waits for the GPU.
    uint32_t getResult();
    void destroy();

    GLenum target() const { return queryTypeToGL(type); }

    int32_t type;
    GLuint name = 0;
    uint32_t result = 0;
    bool pending = false;
};
