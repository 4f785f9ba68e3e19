// One compiled shader stage: its path, its source before and after include expansion, its
// stage, and the GL object (0 until compiled, 0 again after a failed compile).
#pragma once

#include "core/Object.h"

#include <GL/glew.h>

#include <string>

// Shader type index: 0 vertex, 1 fragment, 2 geometry, 3 tessellation control,
// 4 tessellation evaluation, 5 compute.
enum ShaderType : int32_t {
    VertexShader = 0,
    FragmentShader = 1,
    GeometryShader = 2,
    ControlShader = 3,
    EvaluationShader = 4,
    ComputeShader = 5,
};

GLenum shaderTypeToGL(int32_t type);
// The file suffix of a stage: ".vert", ".frag", ".geom", ".ctrl", ".eval", ".comp".
const char* shaderTypeSuffix(int32_t type);

class Shader : public Object {
public:
    ~Shader() override;
    bool compile();

    std::string name;
    std::string source;
    std::string unexpandedSource;
    int32_t type = VertexShader;
    GLuint object = 0;
};
