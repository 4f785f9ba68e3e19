// Program builders: one program from the stage files named after it (shader directory + program
// name + stage suffix), filed in the program registry when it links. The registry keeps the
// first program under a name; a later build under that name still succeeds, unfiled.
#include "rend/ProgramBuilder.h"

#include "rend/Registries.h"

#include <initializer_list>

namespace {

bool build(const std::string& name, ShaderLoader& loader, std::initializer_list<int32_t> stages,
           int32_t count = 0, const char* const* varyings = nullptr, int32_t mode = 0)
{
    Ref<Program> program(new Program);
    program->name = name;
    Ref<Shader>* slots[] = {&program->vertexShader,  &program->fragmentShader,
                            &program->geometryShader, &program->controlShader,
                            &program->evaluationShader, &program->computeShader};
    for (int32_t type : stages) {
        // Every stage asked for must be there: a missing or unreadable file (or include), after
        // the loader's message, fails the build. Left empty, the slot could still link (a program
        // of a vertex stage alone links) and the program would draw nothing, reported as built.
        Ref<Shader> shader = loader.load(loader.shaderDirectory + name + shaderTypeSuffix(type),
                                         type);
        if (!shader || shader->type != type)
            return false;
        *slots[type] = shader;
    }
    if (!program->compile(count, varyings, mode))
        return false;
    programRegistry().add(name, program.get());
    return true;
}

} // namespace

namespace ProgramBuilder {

bool buildStandard(const std::string& name, ShaderLoader& loader)
{
    return build(name, loader, {VertexShader, FragmentShader, GeometryShader});
}

bool buildTwoStage(const std::string& name, ShaderLoader& loader)
{
    return build(name, loader, {VertexShader, FragmentShader});
}

bool buildTransformFeedback(const std::string& name, ShaderLoader& loader, int32_t count,
                            const char* const* varyings, int32_t mode)
{
    return build(name, loader, {VertexShader, GeometryShader}, count, varyings, mode);
}

bool buildCompute(const std::string& name, ShaderLoader& loader)
{
    return build(name, loader, {ComputeShader});
}

bool buildTessellation(const std::string& name, ShaderLoader& loader)
{
    return build(name, loader, {VertexShader, FragmentShader, ControlShader, EvaluationShader});
}

} // namespace ProgramBuilder
