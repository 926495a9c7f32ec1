#include "resources/Resource_List.h"

#include <cstdio>
#include <fstream>

namespace quillon {

namespace {
void WriteToStandardError(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

LoadMessageSink& CurrentSink() {
    static LoadMessageSink sink = WriteToStandardError;
    return sink;
}
}  // namespace

void SetLoadMessageSink(LoadMessageSink sink) { CurrentSink() = sink ? sink : WriteToStandardError; }

void ShowLoadMessage(std::string_view message) { CurrentSink()(message); }

bool ReadCount(CStream& stream, size_t minItemBytes, int32_t& count) {
    count = stream.ReadInteger();
    if (count < 0) return false;
    const size_t remaining = stream.Position() < stream.Size() ? stream.Size() - stream.Position() : 0;
    if (minItemBytes != 0 && static_cast<size_t>(count) > remaining / minItemBytes) {
        throw StreamError("count exceeds the remaining data");
    }
    return true;
}

void ReadCompressedInto(CStream& stream, CStream& scratch) {
    const int32_t length = stream.ReadInteger();
    const size_t start = stream.Position();
    if (length < 0 || start > stream.Size() || stream.Size() - start < size_t(length)) {
        throw StreamError("compressed block past the end of the stream");
    }
    scratch.Clear();
    Decompress(stream, scratch);
    if (stream.Position() > start + size_t(length)) throw StreamError("compressed data runs past its block");
    stream.Seek(start + size_t(length));
    scratch.Seek(0);
}

bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace quillon
