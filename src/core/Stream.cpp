// Stream: whole-file reads through zlib, little-endian numbers.
#include "core/Stream.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

// The engine runs on little-endian machines; the byte copies keep reads unaligned-safe.
template <class T>
bool readValue(InputStream& in, T& value)
{
    // Goes through read, so a short stream answers false with the position unchanged and value
    // untouched.
    return in.read(&value, sizeof(T));
}

template <class T>
void writeValue(OutputStream& out, T value)
{
    out.write(&value, sizeof(T));
}

} // namespace

bool InputStream::open(const std::string& path, size_t maxBytes)
{
    // Cleared first, so a failed open leaves an empty stream rather than the previous file's
    // bytes.
    bytes.clear();
    position = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> content;
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const int got = gzread(file, chunk, sizeof(chunk));
        // The limit is tested before appending, so content never grows past maxBytes: a file of
        // exactly maxBytes passes, one more byte fails; got < 0 is a zlib read error.
        if (got < 0 || content.size() + static_cast<size_t>(got) > maxBytes) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        content.insert(content.end(), chunk, chunk + got);
    }
    gzclose(file);
    if (!ok)
        return false;
    // Bytes are replaced only on success; on any failure the stream stays empty from the clear
    // above.
    bytes = std::move(content);
    return true;
}

bool InputStream::read(void* out, size_t count)
{
    if (count > remaining())
        return false;
    // A zero count never reaches memcpy, since an empty vector's data() may be null.
    if (count)
        std::memcpy(out, bytes.data() + position, count);
    position += count;
    return true;
}

bool InputStream::readInt32(int32_t& value) { return readValue(*this, value); }
bool InputStream::readUint32(uint32_t& value) { return readValue(*this, value); }
bool InputStream::readFloat(float& value) { return readValue(*this, value); }

bool InputStream::readTag(const char tag[4])
{
    if (remaining() < 4 || std::memcmp(bytes.data() + position, tag, 4) != 0)
        return false;
    position += 4;
    return true;
}

bool InputStream::skip(size_t count)
{
    if (count > remaining())
        return false;
    position += count;
    return true;
}

void OutputStream::write(const void* data, size_t count)
{
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + count);
}

void OutputStream::writeInt32(int32_t value) { writeValue(*this, value); }
void OutputStream::writeUint32(uint32_t value) { writeValue(*this, value); }
void OutputStream::writeFloat(float value) { writeValue(*this, value); }

void OutputStream::writeTag(const char tag[4])
{
    write(tag, 4);
}

bool OutputStream::save(const std::string& path, bool compressed) const
{
    if (compressed) {
        gzFile file = gzopen(path.c_str(), "wb9");
        if (!file)
            return false;
        // An empty buffer skips gzwrite and counts as written.
        const bool ok = bytes.empty()
                        || gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()))
                               == static_cast<int>(bytes.size());
        // gzclose runs even after a failed write so the file is always closed; either failure
        // answers false.
        return gzclose(file) == Z_OK && ok;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes buffered data, so a failure there also answers false.
    return std::fclose(file) == 0 && ok;
}
