// Shader loader (stub until the full implementation lands).
#include "rend/ShaderLoader.h"

ShaderLoader::ShaderLoader() {}
Ref<Shader> ShaderLoader::load(const std::string&, int32_t) { return nullptr; }
