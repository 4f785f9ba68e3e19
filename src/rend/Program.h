// A linked GPU program and its name tables. Everything else addresses a program by name: the
// device matches vertex layouts against the attribute table and uploads standard matrices by
// their bits, sampler sets and Device::setSampler use the sampler table's units, uniform states
// use the uniform table's locations.
#pragma once

#include "core/Object.h"
#include "rend/Shader.h"

#include <GL/glew.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The standard matrix uniforms a program may declare, found by name when it is reflected; the
// index is the program's bit and the device's slot. "" for an index out of range.
enum StandardMatrix : int32_t {
    ProjectionMatrix = 0, ProjectionMatrixInverse, ModelViewMatrix, ModelViewMatrixInverse,
    ModelViewProjectionMatrix, ModelViewProjectionMatrixInverse, ViewMatrix, ViewMatrixInverse,
    TextureMatrix, WorldMatrix, ShadowMatrix,
    NormalMatrix = 11, NormalMatrixInverse, WorldNormalMatrix, ViewNormalMatrix,
    StandardMatrixCount = 15,
};
const char* standardMatrixName(int32_t index);

class Sampler;

struct SamplerInfo {
    int32_t unit = 0;
    GLenum type = 0;
};

struct UniformInfo {
    int32_t location = 0;   // for a member of a uniform block: its byte offset in the block
    GLenum type = 0;        // base type: GL_FLOAT, GL_INT or GL_BOOL (others unchanged)
    int32_t count = 0;      // components
    int32_t block = -1;     // uniform block index, -1 outside blocks
};

struct AttributeInfo {
    int32_t location = 0;
    GLenum type = 0;
    int32_t count = 0;
};

struct UniformBlockInfo {
    int32_t index = 0;
    int32_t size = 0;
};

// Transform feedback buffer modes: 0 interleaved, 1 separate.
GLenum transformFeedbackModeToGL(int32_t mode);

class Program : public Object {
public:
    // Out of line: the members' clean-up needs the complete Sampler, which this header only
    // forward-declares.
    Program();
    ~Program() override;

    bool compile(int32_t count = 0, const char* const* varyings = nullptr, int32_t mode = 0);
    void populateMaps();
    void bind();
    void unbind();
    void destroy();
    void transformFeedbackVaryings(int32_t count, const char* const* varyings, int32_t mode);

    // Silent when the name is not a uniform of the program; GL errors name the program. Names
    // are looked up as views: setting a uniform by a literal allocates nothing.
    void setUniform1f(std::string_view name, float value);
    void setUniform1fv(std::string_view name, const float* values); // always 5 values
    void setUniform2f(std::string_view name, float x, float y);
    void setUniform3f(std::string_view name, float x, float y, float z);
    // count vec3 values (an array uniform's elements from the first).
    void setUniform3fv(std::string_view name, const float* values, int32_t count = 1);
    void setUniform4fv(std::string_view name, const float* values);
    void setUniformMatrix3fv(std::string_view name, const float* values); // row-major
    void setUniformMatrix4fv(std::string_view name, const float* values); // row-major

    // Keeps a sampler object for a texture unit; bind and unbind bind it to that unit.
    void attachSampler(Sampler* sampler, int32_t unit);
    bool hasSamplerForUnit(int32_t unit) const;

    const UniformInfo* findUniform(std::string_view name) const;
    const AttributeInfo* findAttribute(std::string_view name) const;
    const SamplerInfo* findSampler(std::string_view name) const;

    Ref<Shader> vertexShader, fragmentShader, geometryShader, controlShader, evaluationShader,
        computeShader;
    std::map<std::string, SamplerInfo, std::less<>> samplers;
    std::map<std::string, UniformInfo, std::less<>> uniforms;
    std::map<std::string, AttributeInfo, std::less<>> attributes;
    std::map<std::string, UniformBlockInfo, std::less<>> uniformBlocks;
    std::vector<Ref<Sampler>> samplerObjects;
    std::vector<int32_t> samplerUnits;
    std::string name;
    GLuint object = 0;
    uint32_t standardUniformBits = 0;
};
