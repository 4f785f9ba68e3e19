// Program reflection: builds a linked program's name tables (uniforms, samplers, attributes,
// uniform blocks) and its standard-matrix bits. Texture units and block binding points are
// assigned here, once, in the order GL reports them; nothing reassigns them later.
#include "rend/Program.h"

#include "core/Log.h"
#include "rend/DeviceError.h"

#include <algorithm>
#include <vector>

static const char* const sourceUnit = "src/rend/Program";

namespace {

const char* const standardMatrixNames[StandardMatrixCount] = {
    "ProjectionMatrix", "ProjectionMatrixInverse", "ModelViewMatrix", "ModelViewMatrixInverse",
    "ModelViewProjectionMatrix", "ModelViewProjectionMatrixInverse", "ViewMatrix",
    "ViewMatrixInverse", "TextureMatrix", "WorldMatrix", "ShadowMatrix", "NormalMatrix",
    "NormalMatrixInverse", "WorldNormalMatrix", "ViewNormalMatrix",
};

} // namespace

const char* standardMatrixName(int32_t index)
{
    return (index >= 0 && index < StandardMatrixCount) ? standardMatrixNames[index] : "";
}

namespace {

struct TypeShape {
    int32_t count;
    GLenum baseType;
};

// Component count and base type of the scalar, vector and square float matrix types; any other
// type keeps count 0 and its own GL type.
TypeShape shapeOf(GLenum type)
{
    switch (type) {
    case GL_FLOAT: return {1, GL_FLOAT};
    case GL_FLOAT_VEC2: return {2, GL_FLOAT};
    case GL_FLOAT_VEC3: return {3, GL_FLOAT};
    case GL_FLOAT_VEC4: return {4, GL_FLOAT};
    case GL_FLOAT_MAT2: return {4, GL_FLOAT};
    case GL_FLOAT_MAT3: return {9, GL_FLOAT};
    case GL_FLOAT_MAT4: return {16, GL_FLOAT};
    case GL_INT: return {1, GL_INT};
    case GL_INT_VEC2: return {2, GL_INT};
    case GL_INT_VEC3: return {3, GL_INT};
    case GL_INT_VEC4: return {4, GL_INT};
    case GL_BOOL: return {1, GL_BOOL};
    case GL_BOOL_VEC2: return {2, GL_BOOL};
    case GL_BOOL_VEC3: return {3, GL_BOOL};
    case GL_BOOL_VEC4: return {4, GL_BOOL};
    default: return {0, type};
    }
}

bool inRange(GLenum type, GLenum first, GLenum last)
{
    return type >= first && type <= last;
}

// Samplers and images get a texture unit; everything in these ranges is one.
bool isSamplerType(GLenum type)
{
    return inRange(type, GL_SAMPLER_1D, GL_SAMPLER_2D_RECT_SHADOW)
        || inRange(type, GL_SAMPLER_1D_ARRAY, GL_SAMPLER_CUBE_SHADOW)
        || inRange(type, GL_INT_SAMPLER_1D, GL_UNSIGNED_INT_SAMPLER_BUFFER)
        || inRange(type, GL_SAMPLER_2D_MULTISAMPLE, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY)
        || inRange(type, GL_SAMPLER_CUBE_MAP_ARRAY, GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY)
        || inRange(type, GL_IMAGE_1D, GL_UNSIGNED_INT_IMAGE_2D_MULTISAMPLE_ARRAY);
}

// The value uniforms the tables know. GL_FLOAT_VEC2..GL_FLOAT_MAT4 includes the int and bool
// vectors; a uniform of a type outside both lists (64-bit integers, say) is entered nowhere.
bool isPlainType(GLenum type)
{
    return type == GL_INT || type == GL_UNSIGNED_INT || type == GL_FLOAT || type == GL_DOUBLE
        || inRange(type, GL_FLOAT_VEC2, GL_FLOAT_MAT4)
        || inRange(type, GL_FLOAT_MAT2x3, GL_FLOAT_MAT4x3)
        || inRange(type, GL_UNSIGNED_INT_VEC2, GL_UNSIGNED_INT_VEC4)
        || inRange(type, GL_DOUBLE_VEC2, GL_DOUBLE_VEC4)
        || inRange(type, GL_DOUBLE_MAT2, GL_DOUBLE_MAT4x3)
        || type == GL_UNSIGNED_INT_ATOMIC_COUNTER;
}

// A name buffer of the reported maximum length, never shorter than 32 characters.
std::vector<GLchar> nameBuffer(GLuint program, GLenum maxLengthQuery)
{
    GLint length = 0;
    glGetProgramiv(program, maxLengthQuery, &length);
    CHECK_GL("Program::populateMaps");
    return std::vector<GLchar>(static_cast<size_t>(std::max(length, 32)) + 1, 0);
}

using GetActive = void(GLAPIENTRY*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// Name and type of active uniform or attribute i (glGetActiveUniform / glGetActiveAttrib).
std::string activeName(GetActive getActive, GLuint program, GLint i, std::vector<GLchar>& buffer,
                       GLenum& type)
{
    GLint size = 0;
    getActive(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), nullptr,
              &size, &type, buffer.data());
    CHECK_GL("Program::populateMaps");
    return buffer.data();
}

GLint activeCount(GLuint program, GLenum query)
{
    GLint count = 0;
    glGetProgramiv(program, query, &count);
    CHECK_GL("Program::populateMaps");
    return count;
}

} // namespace

void Program::populateMaps()
{
    const GLboolean isProgram = glIsProgram(object);
    CHECK_GL("Program::populateMaps");
    if (!isProgram)
        return;
    // Sampler units are set with glUniform1i, which needs the program in use.
    glUseProgram(object);
    CHECK_GL("Program::populateMaps");

    std::vector<GLchar> buffer = nameBuffer(object, GL_ACTIVE_UNIFORM_MAX_LENGTH);
    const GLint uniformCount = activeCount(object, GL_ACTIVE_UNIFORMS);
    for (GLint i = 0; i < uniformCount; ++i) {
        GLenum type = 0;
        std::string uniformName = activeName(glGetActiveUniform, object, i, buffer, type);
        const GLint location = glGetUniformLocation(object, uniformName.c_str());
        CHECK_GL("Program::populateMaps");
        // GL reports an array as "name[0]"; the tables know it by its bare name.
        const size_t bracket = uniformName.find("[0]");
        if (bracket != std::string::npos)
            uniformName.erase(bracket);

        if (isSamplerType(type)) {
            const int32_t unit = static_cast<int32_t>(samplers.size());
            glUniform1i(location, unit);
            CHECK_GL("Program::populateMaps");
            samplers.emplace(uniformName, SamplerInfo{unit, type});
        } else if (isPlainType(type)) {
            const GLuint index = static_cast<GLuint>(i);
            GLint block = -1, offset = -1;
            glGetActiveUniformsiv(object, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            CHECK_GL("Program::populateMaps");
            glGetActiveUniformsiv(object, 1, &index, GL_UNIFORM_OFFSET, &offset);
            CHECK_GL("Program::populateMaps");
            const TypeShape shape = shapeOf(type);
            UniformInfo info{location, shape.baseType, shape.count, -1};
            if (block >= 0 && offset >= 0) {
                info.location = offset;
                info.block = block;
            }
            uniforms.emplace(uniformName, info);
        }
    }

    buffer = nameBuffer(object, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
    const GLint attributeCount = activeCount(object, GL_ACTIVE_ATTRIBUTES);
    for (GLint i = 0; i < attributeCount; ++i) {
        GLenum type = 0;
        const std::string attributeName =
            activeName(glGetActiveAttrib, object, i, buffer, type);
        // Built-in inputs (gl_VertexID, gl_InstanceID) are listed by some drivers: no buffer
        // feeds them.
        if (attributeName.rfind("gl_", 0) == 0)
            continue;
        const GLint location = glGetAttribLocation(object, attributeName.c_str());
        CHECK_GL("Program::populateMaps");
        const TypeShape shape = shapeOf(type);
        attributes.emplace(attributeName, AttributeInfo{location, shape.baseType, shape.count});
    }

    buffer = nameBuffer(object, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH);
    const GLint blockCount = activeCount(object, GL_ACTIVE_UNIFORM_BLOCKS);
    for (GLint i = 0; i < blockCount; ++i) {
        glGetActiveUniformBlockName(object, static_cast<GLuint>(i),
                                    static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
        CHECK_GL("Program::populateMaps");
        GLint size = 0;
        glGetActiveUniformBlockiv(object, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE,
                                  &size);
        CHECK_GL("Program::populateMaps");
        const GLuint index = glGetUniformBlockIndex(object, buffer.data());
        CHECK_GL("Program::populateMaps");
        // Binding point = block index, so a buffer is bound for a block by its index alone.
        glUniformBlockBinding(object, index, index);
        CHECK_GL("Program::populateMaps");
        uniformBlocks.emplace(buffer.data(),
                              UniformBlockInfo{static_cast<int32_t>(index), size});
    }

    glUseProgram(0);
    CHECK_GL("Program::populateMaps");

    standardUniformBits = 0;
    for (int32_t i = 0; i < StandardMatrixCount; ++i) {
        const char* matrixName = standardMatrixName(i);
        const GLint location = glGetUniformLocation(object, matrixName);
        CHECK_GL("Program::populateMaps");
        if (uniforms.count(matrixName))
            standardUniformBits |= 1u << i;
        else if (location >= 0)
            Log::instance()->printf("found missing uniform %s at location %d", matrixName,
                                    location);
    }
}
