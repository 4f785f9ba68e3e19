// The tagged parameter blocks of the post effects: a 4-byte tag, then 32-bit little-endian
// floats. Reading is all or nothing: a wrong tag or too few bytes leaves the fields as they were
// and consumes nothing, so a short cache never half-overwrites an effect.
#pragma once

#include "core/Stream.h"

#include <cstddef>
#include <initializer_list>

struct FloatSpan {
    float* data;
    size_t count;
};

bool readParameterBlock(InputStream& stream, const char tag[4], std::initializer_list<FloatSpan> fields);
void writeParameterBlock(OutputStream& stream, const char tag[4],
                         std::initializer_list<FloatSpan> fields);
