// Uniform states: live values sent to a program's uniform locations.
#include "rend/UniformState.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/Program";

void FloatUniformState::apply(Program* program)
{
    // The value is read through the pointer on every apply, so it must stay valid as long as this
    // state. glUniform writes to the program currently in use; the program argument only names it
    // in the error log.
    glUniform1f(location, *value);
    CHECK_GL_EXTRA("Program::setUniform1f", program->name.c_str());
}

void FloatArrayUniformState::apply(Program* program)
{
    // Reads count floats from values at each apply.
    glUniform1fv(location, count, values);
    CHECK_GL_EXTRA("Program::setUniform1fv", program->name.c_str());
}

void Vector2fUniformState::apply(Program* program)
{
    glUniform2fv(location, count, values);
    CHECK_GL_EXTRA("Program::setUniform2fv", program->name.c_str());
}

void Vector3fUniformState::apply(Program* program)
{
    glUniform3fv(location, count, values);
    CHECK_GL_EXTRA("Program::setUniform3fv", program->name.c_str());
}

void Uniforms::apply()
{
    // States are applied in the order the builder added them.
    for (const Ref<UniformState>& state : states)
        state->apply(program.get());
}

void UniformsBuilder::newUniforms()
{
    // Later add calls fill this new object.
    uniforms = new Uniforms(program.get());
}

const UniformInfo* UniformsBuilder::usable(const std::string& name) const
{
    // Null before newUniforms, without a program, for an unknown name, or for a negative location
    // (GL reports -1 for uniforms the linker dropped).
    if (!program || !uniforms)
        return nullptr;
    const UniformInfo* uniform = program->findUniform(name);
    return (uniform && uniform->location >= 0) ? uniform : nullptr;
}

bool UniformsBuilder::addFloat(const std::string& name, int32_t count, const float* values)
{
    const UniformInfo* uniform = usable(name);
    if (!uniform)
        return false;
    // A count of 1, 0 or less sends one float from values[0]. For example, count 3 sends an array
    // of three floats.
    if (count < 2)
        uniforms->states.emplace_back(new FloatUniformState(uniform->location, values));
    else
        uniforms->states.emplace_back(new FloatArrayUniformState(uniform->location, count, values));
    return true;
}

bool UniformsBuilder::addVector2(const std::string& name, const float* values)
{
    const UniformInfo* uniform = usable(name);
    if (!uniform)
        return false;
    uniforms->states.emplace_back(new Vector2fUniformState(uniform->location, values));
    return true;
}

bool UniformsBuilder::addVector3(const std::string& name, const float* values)
{
    const UniformInfo* uniform = usable(name);
    if (!uniform)
        return false;
    uniforms->states.emplace_back(new Vector3fUniformState(uniform->location, values));
    return true;
}
