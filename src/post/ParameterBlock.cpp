// Tagged float blocks (see ParameterBlock.h). The size is checked before anything is consumed,
// so InputStream never has to undo a partial read.
#include "post/ParameterBlock.h"

#include "core/Log.h"

#include <string>
#include <vector>

bool readParameterBlock(InputStream& stream, const char tag[4], std::initializer_list<FloatSpan> fields)
{
    size_t floats = 0;
    for (const FloatSpan& field : fields)
        floats += field.count;
    const std::string name(tag, 4);
    if (stream.remaining() < 4 + floats * 4) {
        Log::instance()->printf("Short %s block: %zu bytes left, %zu needed", name.c_str(),
                                stream.remaining(), 4 + floats * 4);
        return false;
    }
    if (!stream.readTag(tag)) {
        Log::instance()->printf("Expected %s block", name.c_str());
        return false;
    }
    for (const FloatSpan& field : fields)
        for (size_t i = 0; i < field.count; ++i)
            stream.readFloat(field.data[i]); // cannot fail: the size was checked above
    return true;
}

void writeParameterBlock(OutputStream& stream, const char tag[4],
                         std::initializer_list<FloatSpan> fields)
{
    stream.writeTag(tag);
    for (const FloatSpan& field : fields)
        for (size_t i = 0; i < field.count; ++i)
            stream.writeFloat(field.data[i]);
}
