// Byte streams for the engine's binary files (meshes, parameter caches, stored envelopes).
// A file is read whole into memory first, through zlib so plain and gzip-compressed files read
// alike; readers then know how much is left and can refuse counts the data cannot hold.
// Numbers are little-endian on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputStream {
public:
    InputStream() = default;
    explicit InputStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}

    // Reads a plain or gzip-compressed file whole; false when it cannot be opened or read.
    // Files larger than maxBytes (after decompression) are refused.
    bool open(const std::string& path, size_t maxBytes = size_t(1) << 30);

    // Each read consumes nothing and answers false when fewer bytes remain than it needs.
    bool read(void* out, size_t count);
    bool readInt32(int32_t& value);
    bool readUint32(uint32_t& value);
    bool readFloat(float& value);
    bool readTag(const char tag[4]); // consumes 4 bytes only when they match
    bool skip(size_t count);

    size_t remaining() const { return bytes.size() - position; }
    size_t tell() const { return position; }
    bool atEnd() const { return position >= bytes.size(); }
    const std::vector<uint8_t>& data() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

class OutputStream {
public:
    void write(const void* data, size_t count);
    void writeInt32(int32_t value);
    void writeUint32(uint32_t value);
    void writeFloat(float value);
    void writeTag(const char tag[4]);

    // Writes the bytes to a file, gzip-compressed when asked; false on any failure.
    bool save(const std::string& path, bool compressed) const;
    const std::vector<uint8_t>& data() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
};
