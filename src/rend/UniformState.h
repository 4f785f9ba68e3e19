// Live uniform bindings: each ties a uniform location of a program to a value owned elsewhere
// (an effect parameter, a timer) and re-sends its current contents on every apply. The values
// must outlive the binding.
#pragma once

#include "core/Object.h"
#include "rend/Program.h"

#include <vector>

class UniformState : public Object {
public:
    virtual void apply(Program* program) = 0;
};

class FloatUniformState : public UniformState {
public:
    FloatUniformState(int32_t location, const float* value) : location(location), value(value) {}
    void apply(Program* program) override;
    int32_t location;
    const float* value;
};

class FloatArrayUniformState : public UniformState {
public:
    FloatArrayUniformState(int32_t location, int32_t count, const float* values)
        : location(location), count(count), values(values) {}
    void apply(Program* program) override;
    int32_t location;
    int32_t count;
    const float* values;
};

class Vector2fUniformState : public UniformState {
public:
    Vector2fUniformState(int32_t location, const float* values) : location(location), values(values) {}
    void apply(Program* program) override;
    int32_t location;
    int32_t count = 1;
    const float* values;
};

class Vector3fUniformState : public UniformState {
public:
    Vector3fUniformState(int32_t location, const float* values) : location(location), values(values) {}
    void apply(Program* program) override;
    int32_t location;
    int32_t count = 1;
    const float* values;
};

// A program's bindings, applied in insertion order to the program bound at that moment.
class Uniforms : public Object {
public:
    explicit Uniforms(Program* program) : program(program) {}
    void apply();

    Ref<Program> program;
    std::vector<Ref<UniformState>> states;
};

class UniformsBuilder : public Object {
public:
    void setProgram(Program* newProgram) { program = newProgram; }
    void newUniforms();
    // Unknown names (or negative locations) answer false and add nothing. count 2 and above
    // makes an array binding.
    bool addFloat(const std::string& name, int32_t count, const float* values);
    bool addVector2(const std::string& name, const float* values);
    bool addVector3(const std::string& name, const float* values);

    Ref<Program> program;
    Ref<Uniforms> uniforms;

private:
    const UniformInfo* usable(const std::string& name) const;
};
