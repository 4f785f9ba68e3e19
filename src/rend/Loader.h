// The base of the file loaders (shaders, images, meshes): a ":"-separated list of the file
// extensions a loader supports.
#pragma once

#include "core/Object.h"

#include <string>

class Loader : public Object {
public:
    // The text after the last "." of the path compared exactly with each entry of the list.
    bool supportsExtension(const std::string& path) const;

    std::string extensions;
};
