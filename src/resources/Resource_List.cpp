/*
 * Keeps the current message sink and unpacks compressed blocks for the section readers. The sink
 * is one shared function pointer that starts as the standard error writer, and setting null brings
 * that writer back.
 */
#include "resources/Resource_List.h"

#include <cstdio>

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

void ReadCompressedInto(CStream& stream, CStream& scratch) {
    const int32_t length = stream.ReadInteger();
    const size_t start = stream.Position();
    // start is compared first because the sizes are unsigned and the subtraction would wrap round.
    if (length < 0 || start > stream.Size() || stream.Size() - start < size_t(length)) {
        throw StreamError("compressed block past the end of the stream");
    }
    scratch.Clear();
    Decompress(stream, scratch);
    if (stream.Position() > start + size_t(length)) throw StreamError("compressed data runs past its block");
    // Goes to the declared end even when the data stopped earlier, so the next block is read from
    // its right place.
    stream.Seek(start + size_t(length));
    scratch.Seek(0);
}

}  // namespace quillon
