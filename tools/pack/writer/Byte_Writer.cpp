/*
 * Appends values to one growing byte vector in call order, with no padding or type tags, so a
 * reader must know the sequence. Variable-length data gets an int32 length first, and compressed
 * data passes through Deflate before it is framed the same way.
 */
#include "writer/Byte_Writer.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace quillon::pack {

void ByteWriter::int32(int32_t value) {
    // Shifting the unsigned form gives two's complement bytes, low byte first: -2 becomes FE FF FF
    // FF.
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(u >> shift));
}

void ByteWriter::real(double value) {
    uint64_t u;
    std::memcpy(&u, &value, sizeof u);
    for (int shift = 0; shift < 64; shift += 8) bytes_.push_back(static_cast<uint8_t>(u >> shift));
}

void ByteWriter::string(std::string_view text) {
    int32(static_cast<int32_t>(text.size()));
    raw(text.data(), text.size());
}

void ByteWriter::raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::block(const Bytes& data) {
    int32(static_cast<int32_t>(data.size()));
    raw(data);
}

void ByteWriter::compressed(const Bytes& data, int level) { block(Deflate(data, level)); }

Bytes Deflate(const Bytes& data, int level) {
    // The worst-case size goes in and zlib replaces it with the real one, to which the buffer is
    // then cut.
    uLongf size = compressBound(data.size());
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), data.size(), level) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    out.resize(size);
    return out;
}

}  // namespace quillon::pack
