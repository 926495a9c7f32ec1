// CStream: the one binary reader and writer of the program.
//
// An in-memory byte buffer with a position. Numbers are little-endian with no padding;
// strings are an int32 length and that many 8-bit characters; compressed blocks are an
// int32 length and one zlib stream. Reading past the end or a corrupt zlib stream
// throws StreamError, which the callers turn into their own messages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class CompressionLevel { None, Fastest, Default, Max };

class CStream {
public:
    CStream() = default;
    explicit CStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    // Loads a whole file; throws StreamError when it cannot be read.
    static std::unique_ptr<CStream> FromFile(const std::string& path);

    size_t Size() const { return data_.size(); }
    size_t Position() const { return position_; }
    void Seek(size_t position) { position_ = position; }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t>& Bytes() { return data_; }
    void Clear() {
        data_.clear();
        position_ = 0;
    }

    int32_t ReadInteger();
    double ReadDouble();
    bool ReadBoolean();  // true when the int32 is greater than 0
    std::string ReadString();
    std::unique_ptr<CStream> ReadBlock();
    std::unique_ptr<CStream> ReadCompressed();
    void ReadBytes(void* destination, size_t count);
    void Skip(size_t count);

    void WriteInteger(int32_t value);
    void WriteDouble(double value);
    void WriteBoolean(bool value);
    void WriteString(std::string_view text);
    void WriteBytes(const void* source, size_t count);

private:
    void Require(size_t count) const;

    std::vector<uint8_t> data_;
    size_t position_ = 0;
};

// Compresses everything from the source's position to its end and appends one zlib
// stream to the destination.
void Compress(CStream& source, CStream& destination, CompressionLevel level);
// Inflates the zlib stream from the source's position and appends it to the destination.
void Decompress(CStream& source, CStream& destination);

// Every byte of the whole stream as two upper-case hexadecimal digits.
std::string StreamToHex(const CStream& stream);
// Clears the stream, writes the bytes of the hexadecimal text and rewinds; an odd last
// character is ignored.
void HexToStream(std::string_view hex, CStream& stream);

// Reads an int32 count of items that each take at least minItemBytes of the stream.
// False for a negative count; a count the remaining data cannot hold is truncated data
// and throws StreamError, so a damaged count never allocates or loops for long.
bool ReadCount(CStream& stream, size_t minItemBytes, int32_t& count);

// Writes the bytes to a temporary file beside the path, then renames it over the path,
// so that a failed write never leaves a half-written file. True when written.
bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace quillon
