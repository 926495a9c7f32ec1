/*
 * Moves typed values in and out of a byte vector at one shared position, and passes its contents
 * through zlib or hexadecimal text. The basic reads check the remaining length before they move,
 * while writes overwrite from the position and grow the vector beyond its end. Compress and
 * Decompress send their output through WriteBytes and leave the source just after the bytes they
 * consumed, so several items can follow each other in one stream.
 */
#include "support/Support_Stream.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <ios>
#include <iterator>

#include "platform/Platform_File.h"

namespace quillon {

namespace {
// Compress puts two buffers of this size on the stack; Decompress needs one, as it inflates
// straight from the source vector.
constexpr size_t kBufferSize = 32768;

int ZlibLevel(CompressionLevel level) {
    switch (level) {
        case CompressionLevel::None: return 0;
        case CompressionLevel::Fastest: return 1;
        case CompressionLevel::Default: return Z_DEFAULT_COMPRESSION;
        case CompressionLevel::Max: return 9;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return Z_DEFAULT_COMPRESSION;
}

// Any character that is not a hexadecimal digit counts as 0, so "G1" becomes the byte 0x01 and bad
// text raises no error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
}  // namespace

std::unique_ptr<CStream> CStream::FromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw StreamError("cannot open " + path);
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A folder opens like a file, and its first read throws.
        throw StreamError("cannot read " + path);
    }
    if (file.bad()) throw StreamError("cannot read " + path);
    return std::make_unique<CStream>(std::move(bytes));
}

void CStream::Require(size_t count) const {
    // Seek accepts any position, so the first test keeps the subtraction from wrapping round.
    // Comparing the remainder also avoids an overflow in position_ + count: with 10 bytes and
    // position 8, a count of 3 fails because 2 < 3.
    if (position_ > data_.size() || data_.size() - position_ < count) {
        throw StreamError("read past the end of the stream");
    }
}

void CStream::ReadBytes(void* destination, size_t count) {
    Require(count);
    if (count != 0) std::memcpy(destination, data_.data() + position_, count);
    position_ += count;
}

void CStream::Skip(size_t count) {
    Require(count);
    position_ += count;
}

int32_t CStream::ReadInteger() {
    uint8_t b[4];
    ReadBytes(b, 4);
    // Each byte is widened to unsigned before the shift, so a high top byte never shifts into the
    // sign bit of an int. The bytes 2A 01 00 00 give 298.
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
}

double CStream::ReadDouble() {
    uint8_t b[8];
    ReadBytes(b, 8);
    uint64_t bits = 0;
    // Goes from the last byte down so that b[0] ends up lowest, whatever the byte order of the
    // host.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool CStream::ReadBoolean() { return ReadInteger() > 0; }

std::string CStream::ReadString() {
    const int32_t length = ReadInteger();
    // A negative length reads as an empty string with only its four bytes consumed, whereas
    // ReadBlock throws for one.
    if (length <= 0) return {};
    // Checked before the string is built, so a damaged length cannot cause a huge allocation.
    Require(static_cast<size_t>(length));
    std::string text(reinterpret_cast<const char*>(data_.data() + position_), static_cast<size_t>(length));
    position_ += static_cast<size_t>(length);
    return text;
}

std::unique_ptr<CStream> CStream::ReadBlock() {
    const int32_t length = ReadInteger();
    if (length < 0) throw StreamError("negative block length");
    Require(static_cast<size_t>(length));
    auto first = data_.begin() + static_cast<std::ptrdiff_t>(position_);
    // The block is a copy with its own position, so reading it neither moves this stream nor
    // depends on its lifetime.
    auto block = std::make_unique<CStream>(std::vector<uint8_t>(first, first + length));
    position_ += static_cast<size_t>(length);
    return block;
}

std::unique_ptr<CStream> CStream::ReadCompressed() {
    // This stream moves past the whole block by its stored length, even if the zlib stream inside
    // ends sooner.
    std::unique_ptr<CStream> packed = ReadBlock();
    auto result = std::make_unique<CStream>();
    Decompress(*packed, *result);
    // Decompress leaves the result at its end; without the rewind the caller's first read would
    // throw.
    result->Seek(0);
    return result;
}

void CStream::WriteBytes(const void* source, size_t count) {
    if (count == 0) return;
    const auto* p = static_cast<const uint8_t*>(source);
    // After a Seek beyond the end, the gap is filled with zeros: size 2 and position 5 first grow
    // the vector to 5.
    if (position_ > data_.size()) data_.resize(position_);
    // Splits the write into bytes that replace old ones and bytes that are appended. With size 10,
    // position 8 and count 5, two are overwritten, three are added and the position becomes 13.
    // The source must not point into this stream, since growing may move the buffer.
    const size_t overlap = std::min(count, data_.size() - position_);
    if (overlap != 0) std::memcpy(data_.data() + position_, p, overlap);  // an empty vector has no data()
    data_.insert(data_.end(), p + overlap, p + count);
    position_ += count;
}

void CStream::WriteInteger(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    WriteBytes(b, 4);
}

void CStream::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    WriteBytes(b, 8);
}

void CStream::WriteBoolean(bool value) { WriteInteger(value ? 1 : 0); }

void CStream::WriteString(std::string_view text) {
    WriteInteger(static_cast<int32_t>(text.size()));
    WriteBytes(text.data(), text.size());
}

void Compress(CStream& source, CStream& destination, CompressionLevel level) {
    z_stream z{};
    if (deflateInit(&z, ZlibLevel(level)) != Z_OK) throw StreamError("zlib deflateInit failed");
    const std::vector<uint8_t>& in = source.Bytes();
    size_t position = std::min(source.Position(), in.size());
    uint8_t input[kBufferSize];
    uint8_t output[kBufferSize];
    int status = Z_OK;
    do {
        const size_t chunk = std::min(kBufferSize, in.size() - position);
        std::memcpy(input, in.data() + position, chunk);
        position += chunk;
        z.next_in = input;
        z.avail_in = static_cast<uInt>(chunk);
        // The last chunk must carry Z_FINISH, or deflate would never report the stream's end. An
        // empty source gets it on the first turn and still yields a complete zlib stream.
        const int flush = position == in.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = output;
            z.avail_out = kBufferSize;
            status = deflate(&z, flush);
            destination.WriteBytes(output, kBufferSize - z.avail_out);
        } while (z.avail_out == 0);
    } while (status != Z_STREAM_END);
    deflateEnd(&z);
    source.Seek(position);
}

void Decompress(CStream& source, CStream& destination) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw StreamError("zlib inflateInit failed");
    const std::vector<uint8_t>& in = source.Bytes();
    size_t position = std::min(source.Position(), in.size());
    uint8_t output[kBufferSize];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const size_t chunk = std::min(kBufferSize, in.size() - position);
        if (chunk == 0) {
            // No destructor frees zlib's state, so each throw in the loop must call inflateEnd
            // first. Whatever was inflated by then stays in the destination.
            inflateEnd(&z);
            throw StreamError("compressed data ends early");
        }
        z.next_in = const_cast<Bytef*>(in.data() + position);
        z.avail_in = static_cast<uInt>(chunk);
        do {
            z.next_out = output;
            z.avail_out = kBufferSize;
            status = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that this call could make no progress, as when the previous
            // output was filled exactly by the last of the input; the outer loop then supplies
            // more.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                inflateEnd(&z);
                throw StreamError("corrupt compressed data");
            }
            destination.WriteBytes(output, kBufferSize - z.avail_out);
        } while (z.avail_out == 0 && status != Z_STREAM_END);
        // Counts only the bytes inflate took. If the zlib stream ends with 30 of 100 bytes unused,
        // the position advances by 70 and stays at the data that follows.
        position += chunk - z.avail_in;
    }
    inflateEnd(&z);
    source.Seek(position);
}

std::string StreamToHex(const CStream& stream) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(stream.Size() * 2);
    for (uint8_t byte : stream.Bytes()) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

void HexToStream(std::string_view hex, CStream& stream) {
    stream.Clear();
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const uint8_t byte = uint8_t(HexDigit(hex[i]) << 4 | HexDigit(hex[i + 1]));
        stream.WriteBytes(&byte, 1);
    }
    stream.Seek(0);
}

bool ReadCount(CStream& stream, size_t minItemBytes, int32_t& count) {
    count = stream.ReadInteger();
    if (count < 0) return false;
    const size_t remaining = stream.Position() < stream.Size() ? stream.Size() - stream.Position() : 0;
    // Dividing avoids the overflow that count * minItemBytes could have. With 10 bytes left and
    // items of at least 4, a count of 2 passes and 3 throws; a minItemBytes of 0 turns the check
    // off.
    if (minItemBytes != 0 && static_cast<size_t>(count) > remaining / minItemBytes) {
        throw StreamError("count exceeds the remaining data");
    }
    return true;
}

bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return platform::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quillon
