// A GPU query (primitives generated or written, samples passed, time elapsed).
#pragma once

#include "core/Object.h"

#include <GL/glew.h>

// 0 primitives generated, 1 transform feedback primitives written, 2 samples passed,
// 3 any samples passed, 4 time elapsed.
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
