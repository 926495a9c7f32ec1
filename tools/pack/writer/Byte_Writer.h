// Little-endian byte writer for game files, written from the record formats alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::pack {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    void int32(int32_t value);
    void real(double value);
    void boolean(bool value) { int32(value ? 1 : 0); }
    void string(std::string_view text);
    void raw(const void* data, size_t size);
    void raw(const Bytes& data) { raw(data.data(), data.size()); }
    // int32 length, then the bytes as they are.
    void block(const Bytes& data);
    // int32 length, then one zlib stream of the data.
    void compressed(const Bytes& data, int level = -1);

    const Bytes& bytes() const { return bytes_; }
    Bytes take() { return std::move(bytes_); }
    size_t size() const { return bytes_.size(); }

private:
    Bytes bytes_;
};

// One zlib stream (RFC 1950) of the data.
Bytes Deflate(const Bytes& data, int level = -1);

}  // namespace quillon::pack
