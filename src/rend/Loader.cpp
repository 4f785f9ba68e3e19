// Loader base (stub until the full implementation lands).
#include "rend/Loader.h"

bool Loader::supportsExtension(const std::string&) const { return false; }
