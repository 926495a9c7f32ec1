/*
 * Implements the script functions for binary and text files, folders, file names, programs,
 * included files, INI files and the registry, and lists them in one table for the caller to
 * register. Open files live in slot tables and scripts hold a slot number plus one; a second text
 * family works on a single shared slot. Handlers look up their slot or INI object first, report a
 * fixed message through Fail when it is not usable, and otherwise do the work. Names go through
 * platform::ResolvePath before the disk is touched, and writing checks secure mode first.
 * ResetFileFunctions returns the shared state to its start.
 */
#include "library/Function_File.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "debug/Code_Error.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Registry.h"
#include "runner/DataNew_Class.h"
#include "runner/Option_Main.h"
#include "runner/Temp_Directory.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// ---- Fixed messages ------------------------------------------------------------------------

namespace msg {
// Reported by both the binary and the text open functions, since each table has the same number of
// slots.
constexpr std::string_view kMaximumExceeded = "Cannot open another file (maximum exceeded).";
// Messages that end in a blank are beginnings: the variadic Fail appends the file, program or key
// name to them.
constexpr std::string_view kSecureWrite = "In secure mode you cannot write file ";
constexpr std::string_view kSecureAppend = "In secure mode you cannot append to file ";
constexpr std::string_view kSecureDelete = "In Secure mode you cannot delete file ";
constexpr std::string_view kSecureRename = "In Secure mode you cannot rename file ";
constexpr std::string_view kSecureRenameInto = " into ";
constexpr std::string_view kSecureCopy = "In Secure mode you cannot copy file ";
constexpr std::string_view kSecureCopyTo = " to ";
constexpr std::string_view kSecureDirectory = "In Secure mode you cannot create directory ";
constexpr std::string_view kSecureExecute = "In Secure mode you cannot execute program ";
constexpr std::string_view kSecureRegistry = "In Secure mode you cannot write registry entries in ";
constexpr std::string_view kCannotExecute = "Cannot execute ";
constexpr std::string_view kSecureExportTo = "In secure mode you cannot export a file to a location.";
constexpr std::string_view kExportMissing = "Trying to export non-existing file.";
constexpr std::string_view kDiscardMissing = "Trying to discard non-existing file.";

constexpr std::string_view kOpenBinary = "Error opening binary file.";
constexpr std::string_view kRewriteUnopened = "Trying to rewrite unopened file.";
constexpr std::string_view kRewrite = "Error rewriting file.";
constexpr std::string_view kCloseUnopened = "Trying to close unopened file.";
constexpr std::string_view kClose = "Error closing file.";
constexpr std::string_view kNotOpened = "File is not opened.";
constexpr std::string_view kSize = "Error retrieving file size.";
constexpr std::string_view kSeek = "Error seeking.";
constexpr std::string_view kReadByte = "Error reading byte.";
constexpr std::string_view kWriteByte = "Error writing byte.";

constexpr std::string_view kOpenRead = "Error opening file for reading.";
constexpr std::string_view kOpenWrite = "Error opening file for writing.";
constexpr std::string_view kOpenAppend = "Error opening file for appending.";
constexpr std::string_view kCloseUnexisting = "Trying to close unexisting text file.";
constexpr std::string_view kNotReading = "File is not opened for reading.";
// Used by file_read_string, file_read_real and file_readln; file_eof and file_eoln report
// kNotReading instead, although they work on the same file.
constexpr std::string_view kNotReadingSingle = "File not opened for reading.";
constexpr std::string_view kNotWriting = "File not opened for writing.";
constexpr std::string_view kReadString = "Error reading string.";
constexpr std::string_view kReadReal = "Error reading real.";
constexpr std::string_view kReadLine = "Error reading line.";

constexpr std::string_view kIniPath = "INI files must be located in the same directory as the program";
constexpr std::string_view kIniRead = "Trying to read from undefined INI file";
constexpr std::string_view kIniWrite = "Trying to write to undefined INI file";
constexpr std::string_view kIniChange = "Trying to change undefined INI file";
}  // namespace msg

// Returns void so that a void handler can report and leave in one statement, `return Fail(...)`.
void Fail(std::string_view message) { ReportRuntimeError(message, false); }

// Joins a message from its parts in the order given, for example kSecureRename, the old name,
// kSecureRenameInto and the new name.
template <typename... Parts>
void Fail(std::string_view first, Parts... rest) {
    std::string message(first);
    (message.append(rest), ...);
    // With a single string_view both overloads fit equally well and the non-template one wins, so
    // this ends in ReportRuntimeError and does not call itself again.
    Fail(std::string_view(message));
}

// The binary and text tables each have this many slots, so binary file 1 and text file 1 can be
// open at the same time.
constexpr int kSlots = 32;

// Runs when a slot is overwritten or reset while its file is still open, and drops the result of
// fclose. Explicit closing goes through CloseFile, which releases the pointer first so that the
// stream is not closed a second time here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Closes the file; false when the stream could not be flushed or closed.
bool CloseFile(FilePtr& file) { return std::fclose(file.release()) == 0; }

// The slot index (0-based) of a script's file id 1 ... 32, or -1.
int SlotIndex(double file) {
    int64_t id = RoundToInt(file);
    // Id 1 gives index 0 and id 32 gives index 31; 0, 33 and negative ids give -1, so the tables
    // are not indexed out of range.
    return id >= 1 && id <= kSlots ? static_cast<int>(id - 1) : -1;
}

// Serves both tables, because a null `file` is what marks a slot as free in either. With slots 0
// and 2 in use it returns 1, which the script sees as id 2; -1 means the table is full.
template <typename Slot>
int LowestFree(const std::array<Slot, kSlots>& slots) {
    for (int i = 0; i < kSlots; ++i) {
        if (!slots[i].file) return i;
    }
    return -1;
}

// ---- Binary files --------------------------------------------------------------------------

struct BinaryFile {
    FilePtr file;
    // A C stream must be repositioned between reading and writing; remember the last one.
    enum { kNone, kRead, kWrite } last = kNone;
};

// A slot is open exactly while its `file` is set. `last` may hold an old value in a closed slot,
// because file_bin_open overwrites the whole slot.
std::array<BinaryFile, kSlots> g_binary;

// Gives a slot only when the id is in range and its stream is open, so the handlers below can use
// slot->file without another test.
BinaryFile* OpenBinary(double file) {
    int index = SlotIndex(file);
    return index >= 0 && g_binary[index].file ? &g_binary[index] : nullptr;
}

// Must run before each read or write. C leaves a read directly after a write, or the reverse,
// undefined on the same stream unless it is repositioned between them; seeking by 0 from the
// current place does that without moving. After kNone no seek is needed, since the stream was just
// opened, emptied or sought.
void SwitchTo(BinaryFile& slot, decltype(BinaryFile::last) direction) {
    if (slot.last != direction && slot.last != BinaryFile::kNone)
        std::fseek(slot.file.get(), 0, SEEK_CUR);
    slot.last = direction;
}

void file_bin_open(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // Set before the checks, so that an early return still hands the script -1 and not a valid id.
    result = -1.0;
    std::string_view name = args[0].text();
    int64_t mode = RoundToInt(args[1].real());
    int index = LowestFree(g_binary);
    if (index < 0) return Fail(msg::kMaximumExceeded);
    fs::path path = platform::ResolvePath(name);
    std::error_code error;
    // Opening for reading creates a missing file, which is a write too.
    if (SecureModeRefuses(name) && (mode != 0 || !fs::exists(path, error))) return Fail(msg::kSecureWrite, name);
    // Modes 0 and 1 pass unchanged and any other number is taken as 2, so mode 7 opens like mode
    // 2.
    std::FILE* stream = platform::OpenBinaryFile(path, mode == 0 ? 0 : mode == 1 ? 1 : 2);
    if (stream == nullptr) return Fail(msg::kOpenBinary);
    // Replacing the whole slot also sets `last` back to kNone for the new stream.
    g_binary[index] = BinaryFile{FilePtr(stream)};
    result = index + 1.0;
}

void file_bin_rewrite(CInstance*, CInstance*, int, RValue* args, RValue&) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kRewriteUnopened);
    if (!platform::EmptyFile(slot->file.get())) return Fail(msg::kRewrite);
    // Forgetting the direction lets the next read or write start without the seek in SwitchTo.
    slot->last = BinaryFile::kNone;
}

// The slot becomes free even when closing fails, because CloseFile releases the pointer before it
// knows the outcome. Bytes still buffered are written at this point, so an earlier write may first
// show its failure here.
void file_bin_close(CInstance*, CInstance*, int, RValue* args, RValue&) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kCloseUnopened);
    if (!CloseFile(slot->file)) Fail(msg::kClose);
}

// On failure the size is reported as an error and `result` is left as the caller passed it.
void file_bin_size(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kNotOpened);
    const int64_t size = platform::OpenFileSize(slot->file.get());
    if (size < 0) return Fail(msg::kSize);
    result = static_cast<double>(size);
}

void file_bin_position(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kNotOpened);
    const int64_t position = platform::FilePosition(slot->file.get());
    if (position < 0) return Fail(msg::kSize);
    result = static_cast<double>(position);
}

void file_bin_seek(CInstance*, CInstance*, int, RValue* args, RValue&) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kNotOpened);
    int64_t position = RoundToInt(args[1].real());
    // Negative positions are refused before the platform call. The target is counted from the
    // start of the file, as file_bin_position reports it.
    if (position < 0 || !platform::SeekFile(slot->file.get(), position)) return Fail(msg::kSeek);
    // A seek is itself the repositioning that C asks for, so either direction may follow.
    slot->last = BinaryFile::kNone;
}

void file_bin_read_byte(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kNotOpened);
    SwitchTo(*slot, BinaryFile::kRead);
    // The result stays an int so that byte 255 can be told from EOF.
    int byte = std::getc(slot->file.get());
    if (byte == EOF) {
        // The end-of-file and error marks of a stream stay set until cleared. Without this a later
        // read could fail at once even though more bytes had been added to the file.
        std::clearerr(slot->file.get());
        return Fail(msg::kReadByte);
    }
    result = static_cast<double>(byte);
}

void file_bin_write_byte(CInstance*, CInstance*, int, RValue* args, RValue&) {
    BinaryFile* slot = OpenBinary(args[0].real());
    if (slot == nullptr) return Fail(msg::kNotOpened);
    SwitchTo(*slot, BinaryFile::kWrite);
    auto byte = static_cast<unsigned char>(RoundToInt(args[1].real()));  // modulo 256
    if (std::putc(byte, slot->file.get()) == EOF) {
        std::clearerr(slot->file.get());
        Fail(msg::kWriteByte);
    }
}

// ---- Text files ----------------------------------------------------------------------------

struct TextFile {
    FilePtr file;
    enum { kFree = 0, kReading = 1, kWriting = 2 } mode = kFree;
};

std::array<TextFile, kSlots> g_text;
TextFile g_single;  // the file of the file_ functions without a file argument

// Unlike OpenBinary this also returns slots with no file in them; null means only that the id is
// out of range. Whether the slot can be used is decided by its mode, in Reading and Writing.
TextFile* TextSlot(double file) {
    int index = SlotIndex(file);
    return index >= 0 ? &g_text[index] : nullptr;
}

// Looks at the next character by reading it and pushing it back. C guarantees one pushed-back
// character, so callers must not stack several of their own.
int Peek(std::FILE* file) {
    int c = std::getc(file);
    if (c != EOF) std::ungetc(c, file);
    return c;
}

// The end of the file counts as a line end, so a last line without a line break still ends
// properly and SkipLine cannot loop forever.
bool AtLineEnd(int c) { return c == EOF || c == '\r' || c == '\n'; }

// The rest of the current line; the line end stays unread.
std::string ReadRestOfLine(std::FILE* file) {
    std::string text;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        if (c == '\r' || c == '\n') {
            // The line end is put back so that file_text_eoln sees it and a second read on the
            // same line gives an empty string. Only SkipLine moves on to the next line.
            std::ungetc(c, file);
            break;
        }
        text += static_cast<char>(c);
    }
    return text;
}

// A number written with either decimal separator, as the text-file functions read it.
double ReadTextReal(std::FILE* file) {
    double value = 0.0;
    double sign = 1.0;
    bool decimals = false;
    // What the next digit after the separator is worth. For "12,5" the value goes 1, 12, then 12 +
    // 5 * 0.1 = 12.5.
    double weight = 0.1;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        if (c == '\r' || c == '\n') {
            std::ungetc(c, file);
            break;
        }
        // Blanks are skipped as long as the value is still zero, which covers leading ones. Once
        // it is not zero a blank falls to the last branch and ends the number, so "12 34" gives 12
        // and the next call gives 34.
        if (value == 0.0 && (c == ' ' || c == '\t')) continue;
        // Each minus sign before the first non-zero digit flips the sign, so "--5" reads as 5.
        // Later on a minus ends the number.
        if (value == 0.0 && c == '-') {
            sign = -sign;
        } else if (c >= '0' && c <= '9') {
            if (decimals) {
                value += (c - '0') * weight;
                weight /= 10.0;
            } else {
                value = value * 10.0 + (c - '0');
            }
        } else if (c == '.' || c == ',') {
            // A second separator does not end the number but takes up a decimal place: "1.5.2"
            // reads as 1.502.
            if (decimals) weight /= 10.0;
            decimals = true;
        } else {
            break;  // any other character is consumed and ends the number
        }
    }
    return sign * value;
}

// Consumes the rest of the line and its line end (CR LF, LF or CR).
void SkipLine(std::FILE* file) {
    int c = std::getc(file);
    while (!AtLineEnd(c)) c = std::getc(file);
    // CR LF is one line end, so the LF is consumed with its CR; otherwise the next read would meet
    // an empty line. A lone CR ends a line as well, hence the look ahead before taking anything
    // more.
    if (c == '\r' && Peek(file) == '\n') std::getc(file);
}

// A space, floor(x), and when the fraction has any of its first six digits, a point and
// exactly six digits: 3 -> " 3", 3.25 -> " 3.250000", -2.5 -> " -3.500000".
std::string FormatTextReal(double x) {
    // The largest double has 309 digits before the point, so sign, blank and terminator fit with
    // room to spare.
    char buffer[512];
    double whole = std::floor(x) + 0.0;  // + 0.0 turns -0 into 0
    std::snprintf(buffer, sizeof buffer, " %.0f", whole);
    std::string text = buffer;
    // Counted upward from the floor, so it is not negative: for -2.5 the floor is -3 and the
    // fraction 500000. Digits beyond the sixth are cut off, not rounded.
    double fraction = std::floor((x - whole) * 1000000.0);
    // For an infinity x - whole is not a number, which would compare as different from 0, so the
    // decimals are only written for finite values.
    if (std::isfinite(x) && fraction != 0.0) {
        std::snprintf(buffer, sizeof buffer, ".%06.0f", fraction);
        text += buffer;
    }
    return text;
}

// A template argument of file_text_open and file_open, so that one body serves the read, write and
// append function of each family.
enum class OpenKind { kRead, kWrite, kAppend };

// Opens `name` into `slot`. Reports failures (a missing file to read fails silently).
bool OpenText(TextFile& slot, std::string_view name, OpenKind kind) {
    // Fail returns void, so the comma expression reports first and then yields false. Reading has
    // no secure mode check; only writing and appending can be refused.
    if (kind == OpenKind::kWrite && SecureModeRefuses(name)) return Fail(msg::kSecureWrite, name), false;
    if (kind == OpenKind::kAppend && SecureModeRefuses(name)) return Fail(msg::kSecureAppend, name), false;
    fs::path path = platform::ResolvePath(name);
    std::error_code error;
    if (kind == OpenKind::kRead) {
        if (!fs::exists(path, error)) return false;
        // On Linux fopen can open a folder for reading and only the reads fail later. Treating a
        // folder as a failed open reports the problem here, where the script can act on it.
        std::FILE* file = fs::is_directory(path, error) ? nullptr : std::fopen(path.c_str(), "rb");
        if (file == nullptr) return Fail(msg::kOpenRead), false;
        // The slot changes only after a successful open, so a failure leaves it as it was.
        slot = TextFile{FilePtr(file), TextFile::kReading};
        return true;
    }
    // "wb" empties an existing file, while "ab" keeps it and writes at its end; both create a
    // missing one.
    std::FILE* file = std::fopen(path.c_str(), kind == OpenKind::kWrite ? "wb" : "ab");
    if (file == nullptr) return Fail(kind == OpenKind::kWrite ? msg::kOpenWrite : msg::kOpenAppend), false;
    slot = TextFile{FilePtr(file), TextFile::kWriting};
    return true;
}

// The slot is chosen before anything is opened. When OpenText fails the slot stays free and the
// script gets -1, which for a missing file to read is the only sign it receives.
template <OpenKind Kind>
void file_text_open(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = -1.0;
    int index = LowestFree(g_text);
    if (index < 0) return Fail(msg::kMaximumExceeded);
    if (OpenText(g_text[index], args[0].text(), Kind)) result = index + 1.0;
}

// Closing a slot with no file does nothing and reports nothing. The slot is free afterwards even
// when the close fails.
void CloseText(TextFile& slot) {
    if (!slot.file) return;
    slot.mode = TextFile::kFree;
    if (!CloseFile(slot.file)) Fail(msg::kClose);
}

// The previous file is closed first, because the file_ functions share one slot. If the new one
// cannot be opened, no file is open afterwards and later reads or writes report that.
template <OpenKind Kind>
void file_open(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CloseText(g_single);
    OpenText(g_single, args[0].text(), Kind);
}

// Only an id outside 1 to 32 is an error here; closing an unused id within the range passes
// silently.
void file_text_close(CInstance*, CInstance*, int, RValue* args, RValue&) {
    TextFile* slot = TextSlot(args[0].real());
    if (slot == nullptr) return Fail(msg::kCloseUnexisting);
    CloseText(*slot);
}

void file_close(CInstance*, CInstance*, int, RValue*, RValue&) { CloseText(g_single); }

// The file when it is open for reading; otherwise reports `not_reading`.
std::FILE* Reading(TextFile* slot, std::string_view not_reading) {
    // The mode is kReading only while a stream is open, so the pointer returned here is not null.
    if (slot != nullptr && slot->mode == TextFile::kReading) return slot->file.get();
    Fail(not_reading);
    return nullptr;
}

// The counterpart of Reading. Both have already reported when they return null, which lets
// ReadString, WriteText and the like simply do nothing with a null file.
std::FILE* Writing(TextFile* slot) {
    if (slot != nullptr && slot->mode == TextFile::kWriting) return slot->file.get();
    Fail(msg::kNotWriting);
    return nullptr;
}

// Reports `failure` when the stream ran into a read error (the end of the file is none).
bool ReadFailed(std::FILE* file, std::string_view failure) {
    if (!std::ferror(file)) return false;
    // The error mark would otherwise stay on the stream and make each later read report the same
    // failure again.
    std::clearerr(file);
    Fail(failure);
    return true;
}

// On a read error the text gathered so far is dropped and `result` stays as it was. Reading at the
// end of the file is not an error and gives an empty string.
void ReadString(std::FILE* file, RValue& result) {
    if (file == nullptr) return;
    std::string text = ReadRestOfLine(file);
    if (!ReadFailed(file, msg::kReadString)) result = RValue(text);
}

// Text that does not start with a number gives 0, and the character that stopped the reading is
// used up unless it was a line end.
void ReadReal(std::FILE* file, RValue& result) {
    if (file == nullptr) return;
    double value = ReadTextReal(file);
    if (!ReadFailed(file, msg::kReadReal)) result = value;
}

void ReadLine(std::FILE* file) {
    if (file == nullptr) return;
    SkipLine(file);
    ReadFailed(file, msg::kReadLine);
}

void WriteText(std::FILE* file, std::string_view text) {
    if (file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file);
    // Flushing also means another reader of the file sees the text while it is still open here.
    std::fflush(file);  // each write reaches the file at once
}

// The pattern of the file_text_ handlers: TextSlot turns the id into a slot, Reading or Writing
// checks its mode, and a helper shared with the file_ family does the work.
void file_text_read_string(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    ReadString(Reading(TextSlot(args[0].real()), msg::kNotReading), result);
}
void file_text_read_real(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    ReadReal(Reading(TextSlot(args[0].real()), msg::kNotReading), result);
}
void file_text_readln(CInstance*, CInstance*, int, RValue* args, RValue&) {
    ReadLine(Reading(TextSlot(args[0].real()), msg::kNotReading));
}
// Peeking leaves the stream where it is, so a loop can test for the end before each read. A file
// not open for reading is reported and `result` is left alone.
void file_text_eof(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (std::FILE* file = Reading(TextSlot(args[0].real()), msg::kNotReading))
        result = Peek(file) == EOF ? 1.0 : 0.0;
}
void file_text_eoln(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (std::FILE* file = Reading(TextSlot(args[0].real()), msg::kNotReading))
        result = AtLineEnd(Peek(file)) ? 1.0 : 0.0;
}
void file_text_write_string(CInstance*, CInstance*, int, RValue* args, RValue&) {
    WriteText(Writing(TextSlot(args[0].real())), args[1].text());
}
// The blank that FormatTextReal puts in front keeps numbers apart: writing 1 and then 2.5 gives "
// 1 2.500000", which two calls of file_text_read_real take back as 1 and 2.5.
void file_text_write_real(CInstance*, CInstance*, int, RValue* args, RValue&) {
    WriteText(Writing(TextSlot(args[0].real())), FormatTextReal(args[1].real()));
}
// Writes the Windows line end on every platform; SkipLine takes it as a single one.
void file_text_writeln(CInstance*, CInstance*, int, RValue* args, RValue&) {
    WriteText(Writing(TextSlot(args[0].real())), "\r\n");
}

// The shared slot itself is always there, so in this family only its mode decides whether a call
// is refused.
void file_read_string(CInstance*, CInstance*, int, RValue*, RValue& result) {
    ReadString(Reading(&g_single, msg::kNotReadingSingle), result);
}
void file_read_real(CInstance*, CInstance*, int, RValue*, RValue& result) {
    ReadReal(Reading(&g_single, msg::kNotReadingSingle), result);
}
void file_readln(CInstance*, CInstance*, int, RValue*, RValue&) {
    ReadLine(Reading(&g_single, msg::kNotReadingSingle));
}
void file_eof(CInstance*, CInstance*, int, RValue*, RValue& result) {
    if (std::FILE* file = Reading(&g_single, msg::kNotReading)) result = Peek(file) == EOF ? 1.0 : 0.0;
}
void file_eoln(CInstance*, CInstance*, int, RValue*, RValue& result) {
    if (std::FILE* file = Reading(&g_single, msg::kNotReading))
        result = AtLineEnd(Peek(file)) ? 1.0 : 0.0;
}
void file_write_string(CInstance*, CInstance*, int, RValue* args, RValue&) {
    WriteText(Writing(&g_single), args[0].text());
}
void file_write_real(CInstance*, CInstance*, int, RValue* args, RValue&) {
    WriteText(Writing(&g_single), FormatTextReal(args[0].real()));
}
void file_writeln(CInstance*, CInstance*, int, RValue*, RValue&) { WriteText(Writing(&g_single), "\r\n"); }

// ---- File system ---------------------------------------------------------------------------

constexpr int kReadOnly = 1, kHidden = 2, kSysFile = 4, kVolumeId = 8, kDirectory = 16, kArchive = 32;

// Windows attributes for a Linux file: hidden is a leading dot, read-only a missing owner
// write permission, system anything that is neither a regular file nor a folder.
std::optional<int> Attributes(const fs::path& path) {
    std::error_code error;
    // Follows symbolic links, so a link to a folder counts as a folder and a link whose target is
    // gone counts as missing.
    fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return std::nullopt;
    int attributes = 0;
    if (fs::is_directory(status)) {
        attributes |= kDirectory;
    } else if (fs::is_regular_file(status)) {
        attributes |= kArchive;
    } else {
        attributes |= kSysFile;
    }
    std::string name = path.filename().string();
    // A writable regular file named ".cfg" gets 32 + 2 = 34. The entries "." and ".." start with a
    // dot but must not count as hidden, or file_find_first would drop them when only folders are
    // asked for.
    if (name.starts_with('.') && name != "." && name != "..") attributes |= kHidden;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) attributes |= kReadOnly;
    return attributes;
}

bool file_exists(std::string_view name) {
    std::error_code error;
    fs::path path = platform::ResolvePath(name);
    // Folders do not count as files here; anything else that exists does, device files included.
    return fs::exists(path, error) && !fs::is_directory(path, error);
}

bool directory_exists(std::string_view name) {
    std::error_code error;
    return fs::is_directory(platform::ResolvePath(name), error);
}

void file_delete(std::string_view name) {
    if (SecureModeRefuses(name)) return Fail(msg::kSecureDelete, name);
    // unlink removes a link and not its target, and on Linux it does not remove folders. The
    // outcome is dropped, so deleting a missing file passes silently.
    unlink(platform::ResolvePath(name).c_str());
}

void file_rename(std::string_view from, std::string_view to) {
    // Both names must pass: the old one because it disappears, the new one because it appears.
    if (SecureModeRefuses(from) || SecureModeRefuses(to)) {
        return Fail(msg::kSecureRename, from, msg::kSecureRenameInto, to);
    }
    fs::path source = platform::ResolvePath(from);
    fs::path target = platform::ResolvePath(to);
    // The target is examined without following links, so a link that leads nowhere also counts as
    // existing. A target that is the same file as the source is let through to rename.
    std::error_code error;
    // As on Windows, an existing target is not replaced.
    if (fs::exists(fs::symlink_status(target, error)) && !fs::equivalent(source, target, error)) return;
    // Success ends here, and so does any failure other than EXDEV, the error for a move between
    // file systems, which rename cannot do.
    if (std::rename(source.c_str(), target.c_str()) == 0 || errno != EXDEV) return;
    // Another file system: copy, then remove the original only once the copy is complete.
    if (platform::CopyFileReplacing(source, target)) unlink(source.c_str());
}

void file_copy(std::string_view from, std::string_view to) {
    // The source must pass as well, although it is only read.
    if (SecureModeRefuses(from) || SecureModeRefuses(to)) {
        return Fail(msg::kSecureCopy, from, msg::kSecureCopyTo, to);
    }
    platform::CopyFileReplacing(platform::ResolvePath(from), platform::ResolvePath(to));
}

void directory_create(std::string_view name) {
    if (SecureModeRefuses(name)) return Fail(msg::kSecureDirectory, name);
    std::error_code error;
    // Creates missing parent folders too. An existing folder is no error, and other failures are
    // dropped, so a script has to ask directory_exists for the outcome.
    fs::create_directories(platform::ResolvePath(name), error);
}

bool EqualIgnoringCase(char a, char b) {
    // tolower is defined only for EOF and values an unsigned char can hold, so a plain char that
    // is negative must be converted first.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// `*` and `?` wildcards, ignoring letter case.
bool Matches(std::string_view name, std::string_view pattern) {
    // Works without recursion by remembering only the latest star and where its match may resume.
    // For "abc.txt" and "*.txt" the star first takes nothing, then one character more after each
    // mismatch until the "." lines up, and the rest matches to the end.
    size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || EqualIgnoringCase(pattern[p], name[n]))) {
            ++n, ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out matching nothing; a newer star replaces the older one, because
            // whatever came before it has already matched.
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the star takes one more character and the pattern goes on right behind
            // it.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so the match holds only if nothing but stars was left of the
    // pattern.
    return p == pattern.size();
}

// As on Windows, a mask ending in ".*" also takes names without any dot ("*.*" is all).
bool MatchesMask(std::string_view name, std::string_view mask) {
    if (Matches(name, mask)) return true;
    // "readme" does not match "read*.*" because it has no dot, but it does match "read*", the mask
    // without its last two characters.
    return mask.ends_with(".*") && name.find('.') == std::string_view::npos &&
           Matches(name, mask.substr(0, mask.size() - 2));
}

// The complete result of one search; `next` is the name to hand out on the following call.
struct FileSearch {
    std::vector<std::string> names;
    size_t next = 0;
};
// There is one search at a time: a new file_find_first discards the names left over from the
// previous one.
FileSearch g_search;

// An empty string marks the end, and further calls keep returning it until a new search starts.
std::string NextFound() {
    return g_search.next < g_search.names.size() ? g_search.names[g_search.next++] : std::string();
}

// Collects, filters and sorts all names at once, then returns the first. Files created or deleted
// during the script's loop therefore do not change what file_find_next gives.
std::string file_find_first(std::string_view mask, double attr) {
    g_search = FileSearch{};
    size_t split = mask.find_last_of("\\/");
    // "saves\*.sav" is split into the folder "saves" and the pattern "*.sav". A mask without a
    // separator searches the working directory, and one whose only separator comes first searches
    // the root.
    std::string_view pattern = split == std::string_view::npos ? mask : mask.substr(split + 1);
    fs::path folder = split == std::string_view::npos ? fs::path(".")
                      : split == 0                    ? fs::path("/")
                                                      : platform::ResolvePath(mask.substr(0, split));
    // Normal files are always found; folders, hidden, system and volume entries only when asked.
    int excluded = ~static_cast<int>(RoundToInt(attr)) & (kHidden | kSysFile | kVolumeId | kDirectory);
    std::vector<std::string> names;
    // With attr 16 `excluded` becomes 2 + 4 + 8 = 14, so folders pass; with attr 0 it is 30. The
    // directory iterator leaves out "." and "..", so they are added by hand when folders are
    // wanted and must still match the mask below.
    if ((excluded & kDirectory) == 0) names = {".", ".."};
    std::error_code error;
    // A folder that cannot be opened gives no entries, and an error on the way ends the loop with
    // the names found so far.
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::optional<int> attributes = Attributes(it->path());
        // Entries without readable attributes, such as links to missing files, are left out.
        // Read-only and archive bits are not part of `excluded` and do not keep an entry out.
        if (attributes && (*attributes & excluded) == 0) names.push_back(it->path().filename().string());
    }
    std::erase_if(names, [&](const std::string& name) { return !MatchesMask(name, pattern); });
    // Directory order differs between file systems; give the names in a stable order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    // Set only after sorting, with `next` still 0 from the reset at the top.
    g_search.names = std::move(names);
    return NextFound();
}

std::string file_find_next() { return NextFound(); }

void file_find_close() { g_search = FileSearch{}; }

// Gives -1 for a missing entry and 1 when at least one of the requested bits is set. For a
// writable regular file, whose attributes are 32, attr 33 gives 1 and attr 1 gives 0.
double file_attributes(std::string_view name, double attr) {
    std::optional<int> attributes = Attributes(platform::ResolvePath(name));
    if (!attributes) return -1.0;
    return (*attributes & RoundToInt(attr)) != 0 ? 1.0 : 0.0;
}

// ---- File names (text only; both `\` and `/` separate folders) ------------------------------

// Index just past the last folder separator or drive colon; 0 when there is none.
size_t NameStart(std::string_view f) {
    // A colon separates too, so in "C:save.txt" the name starts at 2.
    size_t last = f.find_last_of("\\/:");
    return last == std::string_view::npos ? 0 : last + 1;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The position of the extension's dot within the name part, or npos.
size_t ExtensionDot(std::string_view f) {
    size_t dot = f.rfind('.');
    // The dot must lie in the name part: "my.dir/file" has its last dot at 2 but its name starts
    // at 7, so it has no extension.
    return dot != std::string_view::npos && dot >= NameStart(f) ? dot : std::string_view::npos;
}

std::string filename_name(std::string_view f) { return std::string(f.substr(NameStart(f))); }

// Keeps the final separator, so the path followed by filename_name gives the original text again.
std::string filename_path(std::string_view f) { return std::string(f.substr(0, NameStart(f))); }

std::string filename_dir(std::string_view f) {
    // "C:\dir\f" gives "C:\dir", while "C:\f" keeps "C:\" because the character before the
    // separator is a colon. The test `end > 1` below also protects the access to f[end - 2].
    size_t end = NameStart(f);
    // Keep the separator of a root ("C:\", "\") and of "\\"; drop any other.
    if (end > 1 && IsSeparator(f[end - 1]) && !IsSeparator(f[end - 2]) && f[end - 2] != ':') --end;
    return std::string(f.substr(0, end));
}

std::string filename_drive(std::string_view f) {
    if (f.size() >= 2 && f[1] == ':') return std::string(f.substr(0, 2));
    if (f.size() >= 2 && IsSeparator(f[0]) && IsSeparator(f[1])) {
        // "\\server\share": up to the separator after the share name.
        size_t server_end = f.find_first_of("\\/", 2);
        if (server_end == std::string_view::npos) return std::string(f);
        size_t share_end = f.find_first_of("\\/", server_end + 1);
        // Without a separator after the share name share_end is npos and the whole text is
        // returned. "\\srv\share\f" gives "\\srv\share".
        return std::string(f.substr(0, share_end));
    }
    return std::string();
}

std::string filename_ext(std::string_view f) {
    size_t dot = ExtensionDot(f);
    // The dot belongs to the extension, so "a.txt" gives ".txt".
    return dot == std::string_view::npos ? std::string() : std::string(f.substr(dot));
}

std::string filename_change_ext(std::string_view f, std::string_view ext) {
    // Without an extension the position is npos, which min turns into the full length, so `ext` is
    // appended. `ext` has to bring its own dot: "a.txt" with ".bak" gives "a.bak".
    return std::string(f.substr(0, std::min(ExtensionDot(f), f.size()))) + std::string(ext);
}

// ---- Drives, parameters, environment --------------------------------------------------------

// Free or total bytes of the drive named by the first letter of the argument, or of the
// working directory's file system; -1 when they cannot be read.
template <bool Free>
void disk_space(CInstance*, CInstance*, int argc, RValue* args, RValue& result) {
    // Registered for any number of arguments, so args[0] may be read only after argc has been
    // checked.
    std::string_view drive = argc > 0 ? args[0].text() : std::string_view();
    std::error_code error;
    fs::path folder = drive.empty() ? fs::current_path(error) : platform::DriveFolder(drive[0]);
    while (!fs::exists(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
    // The loop above climbs to the nearest folder that exists and stops at the root, since a file
    // system can only be queried through an existing path.
    fs::space_info space = fs::space(folder, error);
    // `available` is the space an ordinary user may fill, which can be less than all free space.
    result = error ? -1.0 : static_cast<double>(Free ? space.available : space.capacity);
}

double parameter_count() {
    const std::vector<std::string>& parameters = FileContext().parameters;
    // The first entry is not counted, although parameter_string(0) returns it. The test for an
    // empty list keeps size() - 1 from wrapping around to a huge number.
    return parameters.empty() ? 0.0 : static_cast<double>(parameters.size() - 1);
}

std::string parameter_string(int64_t n) {
    const std::vector<std::string>& parameters = FileContext().parameters;
    // Because the count leaves out entry 0, n equal to parameter_count() is still valid and gives
    // the last parameter. Anything outside the list gives an empty string.
    return n >= 0 && n < static_cast<int64_t>(parameters.size()) ? parameters[n] : std::string();
}

std::string environment_get_variable(std::string_view name) {
    // The view need not end in a null character, so it is copied into a string for getenv. An
    // unset variable and an empty one look the same to the script.
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? value : "";
}

// ---- Programs ------------------------------------------------------------------------------

// A program the game names: through the path layer when that finds it, else a bare name is
// looked up in PATH.
fs::path ProgramPath(std::string_view program) {
    fs::path path = platform::ResolvePath(program);
    std::error_code error;
    if (fs::exists(path, error)) return fs::absolute(path, error);
    // A missing file given with a path is still passed on in resolved form, so that starting it
    // fails and is reported; a bare name goes on unchanged.
    return IsPathName(program) ? path : fs::path(program);
}

void execute_program(std::string_view program, std::string_view arguments, double wait) {
    // Secure mode refuses every program, whatever its name, unlike the file functions, which ask
    // about the particular name.
    if (SecureMode()) return Fail(msg::kSecureExecute, program);
    std::error_code error;
    if (!platform::RunProgram(ProgramPath(program), arguments, fs::current_path(error), wait >= 0.5,
                              FileContext().process_messages))
        Fail(msg::kCannotExecute, program);
}

void execute_shell(std::string_view program, std::string_view arguments) {
    if (SecureMode()) return Fail(msg::kSecureExecute, program);
    std::error_code error;
    // The name is passed on exactly as the script gave it, without ProgramPath or ResolvePath.
    if (!platform::OpenDocument(program, arguments, fs::current_path(error)))
        Fail(msg::kCannotExecute, program);
}

// ---- Included files ------------------------------------------------------------------------

void export_include_file(std::string_view name) {
    CDataFile* file = GetIncludedFile(FindIncludedFile(name));
    if (file == nullptr) return Fail(msg::kExportMissing);
    ExportIncludedFile(*file, TempDirectory());
}

void export_include_file_location(std::string_view name, std::string_view location) {
    CDataFile* file = GetIncludedFile(FindIncludedFile(name));
    // An unknown name is reported before secure mode is considered, so in secure mode a missing
    // file still gives the "non-existing" message.
    if (file == nullptr) return Fail(msg::kExportMissing);
    if (SecureMode()) return Fail(msg::kSecureExportTo);
    ExportIncludedFileTo(*file, platform::ResolvePath(location));
}

void discard_include_file(std::string_view name) {
    CDataFile* file = GetIncludedFile(FindIncludedFile(name));
    if (file == nullptr) return Fail(msg::kDiscardMissing);
    DiscardIncludedFile(*file);
}

// ---- INI files -----------------------------------------------------------------------------

std::string_view Trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    // Text made only of blanks has no first character to keep; returning early also avoids
    // calculating with npos.
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

bool SameText(std::string_view a, std::string_view b) {
    // The lengths are compared first because std::equal takes only the start of the second range
    // and would otherwise read past its end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), EqualIgnoringCase);
}

// One surrounding pair of matching quotes is not part of a value (as the Windows reader does).
std::string_view Unquote(std::string_view value) {
    // The length test keeps a single quote character from being taken as both the opening and the
    // closing one. Text with different quotes at its ends stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A line holds one INI entry; text from a line break on could only add lines of its own.
std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string Enclosed(char open, std::string_view text, char close) {
    std::string result(1, open);
    result.append(text);
    result += close;
    return result;
}

// An INI file kept in memory, written back whole after every change. Lines that are not
// entries (comments, blank lines) are kept as they were.
class IniFile {
public:
    // A missing or unreadable file is not an error: the object then holds only the initial section
    // without a header, and the first change writes the file.
    explicit IniFile(fs::path path) : path_(std::move(path)) {
        std::FILE* file = std::fopen(path_.c_str(), "rb");
        if (file == nullptr) return;
        std::string contents;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) contents.append(buffer, got);
        std::fclose(file);
        std::string_view rest = contents;
        while (!rest.empty()) {
            std::string_view line = FirstLine(rest);
            // FirstLine stops at the first CR or LF, which is removed next: CR LF as a pair,
            // otherwise one character. "a", CR LF, CR LF, "b" therefore gives three lines, the
            // middle one empty.
            rest.remove_prefix(line.size());
            if (rest.starts_with("\r\n")) rest.remove_prefix(2);
            else if (!rest.empty()) rest.remove_prefix(1);
            std::string_view trimmed = Trim(line);
            if (trimmed.starts_with('[')) {
                // For "[audio]" the bracket is at 6, so 5 characters from position 1 are taken.
                // The name is used for comparing, while the complete line is kept as the header
                // and written back unchanged.
                std::string_view name = trimmed.substr(1, trimmed.find(']') - 1);
                sections_.push_back(Section{std::string(Trim(name)), std::string(line), {}});
            } else {
                // back() is valid because the list starts with one section and DeleteSection does
                // not remove sections without a header. Lines before the first header end up in
                // that initial section.
                sections_.back().lines.emplace_back(line);
            }
        }
    }

    // The first matching line in the first section of that name wins. An entry with nothing after
    // "=" gives an empty string, which callers can tell from a missing key.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const {
        const Section* s = Find(section);
        if (s == nullptr) return std::nullopt;
        for (const std::string& line : s->lines) {
            // The value starts behind the first "=", so it may contain further ones: "expr = a=b"
            // gives "a=b".
            if (std::optional<std::string_view> name = KeyOf(line); name && SameText(*name, key))
                return std::string(Unquote(Trim(std::string_view(line).substr(line.find('=') + 1))));
        }
        return std::nullopt;
    }

    bool SectionExists(std::string_view section) const { return Find(section) != nullptr; }

    void Write(std::string_view section_name, std::string_view key_name, std::string_view value) {
        std::string_view key = FirstLine(key_name);
        std::string_view text = FirstLine(value);
        Change([&] {
            Section* section = Find(FirstLine(section_name));
            if (section == nullptr) {
                std::string_view name = FirstLine(section_name);
                // Puts one blank line between the previous section and the new one, unless there
                // is nothing before it or a blank line is already there.
                if (!sections_.back().lines.empty() && !Trim(sections_.back().lines.back()).empty())
                    sections_.back().lines.emplace_back();
                sections_.push_back(Section{std::string(name), Enclosed('[', name, ']'), {}});
                // Taken after push_back, which may move all sections to new memory and make
                // earlier pointers invalid.
                section = &sections_.back();
            }
            // Quotes keep blanks at either end of the value, which reading trims.
            std::string entry = std::string(key) + "=";
            // Written bare only if reading would give back the same text. The value " a " would be
            // trimmed, so it is stored in quotes; a value that is itself quoted gets a second
            // pair, of which reading removes just the outer one.
            entry += Unquote(Trim(text)) == text ? std::string(text) : Enclosed('"', text, '"');
            auto found = std::find_if(section->lines.begin(), section->lines.end(), [&](const std::string& line) {
                std::optional<std::string_view> name = KeyOf(line);
                return name && SameText(*name, key);
            });
            if (found != section->lines.end()) {
                *found = std::move(entry);
                return;
            }
            // A new entry goes behind the last line that is not blank, so the blank lines before
            // the next section stay where they are.
            auto end = section->lines.end();
            while (end != section->lines.begin() && Trim(*(end - 1)).empty()) --end;
            section->lines.insert(end, std::move(entry));
        });
    }

    // Removes each line with this key from the first section of that name, so a duplicate does not
    // come to light afterwards. If nothing matches, Change sees no difference and leaves the file
    // alone.
    void DeleteKey(std::string_view section_name, std::string_view key) {
        Change([&] {
            if (Section* section = Find(section_name)) {
                std::erase_if(section->lines, [&](const std::string& line) {
                    std::optional<std::string_view> name = KeyOf(line);
                    return name && SameText(*name, key);
                });
            }
        });
    }

    void DeleteSection(std::string_view section_name) {
        Change([&] {
            // The header test protects the initial section, whose name is empty. Removing it would
            // break the calls of sections_.back(), which rely on a list that is not empty.
            auto named = [&](const Section& s) { return s.header.has_value() && SameText(s.name, section_name); };
            auto found = std::find_if(sections_.begin(), sections_.end(), named);
            if (found != sections_.end()) sections_.erase(found);
        });
    }

private:
    // `lines` holds the text as read, without line ends. The comparison operator is what lets
    // Change detect that an edit made no difference.
    struct Section {
        std::string name;
        std::optional<std::string> header;  // none for the lines before the first section
        std::vector<std::string> lines;
        bool operator==(const Section&) const = default;
    };

    // The key of an entry line "key=value"; none for comments and other lines.
    static std::optional<std::string_view> KeyOf(std::string_view line) {
        std::string_view trimmed = Trim(line);
        size_t equals = trimmed.find('=');
        // " vol = 3" has the key "vol", while "; vol=3" is a comment and has none. The returned
        // view points into the caller's line and must not outlive it.
        if (equals == std::string_view::npos || trimmed.starts_with(';')) return std::nullopt;
        return Trim(trimmed.substr(0, equals));
    }

    const Section* Find(std::string_view name) const {
        for (const Section& section : sections_) {
            // Skips the initial section, which an empty name would otherwise match.
            if (section.header && SameText(section.name, name)) return &section;
        }
        return nullptr;
    }
    // Reuses the const search; removing const is allowed because this overload is only called on
    // an object that is not const.
    Section* Find(std::string_view name) { return const_cast<Section*>(std::as_const(*this).Find(name)); }

    // Applies a change and writes the file; when the write fails the file and the
    // contents in memory both stay as they were.
    template <typename Edit>
    void Change(Edit edit) {
        // The copy serves twice: to find out whether the edit changed anything, and to restore the
        // sections when writing fails.
        std::vector<Section> before = sections_;
        edit();
        // An edit without effect does not touch the file, so writing the value a key already has
        // costs no disk access.
        if (sections_ == before) return;
        std::string contents;
        for (const Section& section : sections_) {
            if (section.header) contents += *section.header + "\r\n";
            for (const std::string& line : section.lines) contents += line + "\r\n";
        }
        // Lines are joined with CR LF whatever line ends the file had before, so the first change
        // also makes them uniform.
        if (!platform::ReplaceFile(path_, contents)) sections_ = std::move(before);
    }

    fs::path path_;
    // Starts with the one section that has no header; constructor, Write and DeleteSection rely on
    // it being there.
    std::vector<Section> sections_{Section{}};
};

// The INI file the ini_ functions work on; null while none is open.
std::unique_ptr<IniFile> g_ini;

// Shortest text that reads back as the same number, with no '+' in the exponent (the
// reader below takes only '-').
std::string FormatIniReal(double x) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // The shortest form of 100000 is "1e+05", which is stored as "1e05".
    std::erase(text, '+');
    return text;
}

// An optional '-', digits with one '.' or ',' among them, and an optional exponent mark
// with its own optional '-' and digits; the first other character ends the number.
double ParseIniReal(std::string_view text) {
    // Collects a cleaned-up copy for std::from_chars, which accepts only "." as the separator.
    // "12,5e-3x" becomes "12.5e-3" and gives 0.0125.
    std::string canonical;
    size_t i = 0;
    auto digits = [&] {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') canonical += text[i++];
    };
    if (i < text.size() && text[i] == '-') canonical += text[i++];
    size_t mantissa_start = canonical.size();
    digits();
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        canonical += '.';
        digits();
    }
    // No digits at all, as in "-", "." or "abc", counts as 0.
    if (canonical.size() == mantissa_start || canonical.substr(mantissa_start) == ".") return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        std::string exponent = "e";
        if (i < text.size() && text[i] == '-') exponent += text[i++];
        // digits() always appends to `canonical`, so the exponent's digits are moved from there
        // into `exponent` and cut off again.
        size_t before = canonical.size();
        digits();
        exponent += canonical.substr(before);
        canonical.resize(before);
        // An exponent mark without digits is dropped: "12e" and "12e-" both read as 12.
        if (exponent.back() >= '0' && exponent.back() <= '9') canonical += exponent;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // from_chars leaves the value untouched in this case, so it has to be set by hand: 1e400
    // becomes infinity and -1e-400 becomes negative zero.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero with the mantissa's sign.
        bool small = canonical.find("e-") != std::string::npos;
        value = small ? 0.0 : HUGE_VAL;
        if (canonical.starts_with('-')) value = -value;
    }
    return value;
}

// Reports when no INI file is open and then returns null, so callers need only a test and no
// message of their own.
IniFile* OpenIni(std::string_view not_open) {
    if (!g_ini) Fail(not_open);
    return g_ini.get();
}

void ini_open(std::string_view name) {
    if (IsPathName(name)) return Fail(msg::kIniPath);
    // Replaces a file that was still open. Nothing is lost by that, because IniFile writes each
    // change at once; ini_close relies on the same.
    g_ini = std::make_unique<IniFile>(platform::ResolvePath(name));
}

void ini_close() { g_ini.reset(); }

void ini_read_string(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    IniFile* ini = OpenIni(msg::kIniRead);
    if (ini == nullptr) return;
    std::optional<std::string> value = ini->Read(args[0].text(), args[1].text());
    // The default applies only when section or key is missing; an entry with an empty value gives
    // an empty string.
    result = value ? RValue(*value) : RValue(args[2].text());
}

double ini_read_real(std::string_view section, std::string_view key, double fallback) {
    IniFile* ini = OpenIni(msg::kIniRead);
    if (ini == nullptr) return 0.0;
    std::optional<std::string> value = ini->Read(section, key);
    // The default takes the same way through text as a stored value. For a finite number the
    // shortest form reads back exactly, so it arrives unchanged.
    return ParseIniReal(value ? *value : FormatIniReal(fallback));
}

void ini_write_string(std::string_view section, std::string_view key, std::string_view value) {
    if (IniFile* ini = OpenIni(msg::kIniWrite)) ini->Write(section, key, value);
}

void ini_write_real(std::string_view section, std::string_view key, double value) {
    if (IniFile* ini = OpenIni(msg::kIniWrite)) ini->Write(section, key, FormatIniReal(value));
}

// Without an open INI file this reports an error and also answers false.
bool ini_key_exists(std::string_view section, std::string_view key) {
    IniFile* ini = OpenIni(msg::kIniRead);
    return ini != nullptr && ini->Read(section, key).has_value();
}

bool ini_section_exists(std::string_view section) {
    IniFile* ini = OpenIni(msg::kIniRead);
    return ini != nullptr && ini->SectionExists(section);
}

void ini_key_delete(std::string_view section, std::string_view key) {
    if (IniFile* ini = OpenIni(msg::kIniChange)) ini->DeleteKey(section, key);
}

void ini_section_delete(std::string_view section) {
    if (IniFile* ini = OpenIni(msg::kIniChange)) ini->DeleteSection(section);
}

// ---- Registry ------------------------------------------------------------------------------

using platform::RegistryRoot;
using platform::RegistryValue;

// Used only by the _ext functions; the plain ones always work under the current user in the key of
// the game.
RegistryRoot g_root = RegistryRoot::kCurrentUser;

// Built anew on each call from the current game id, so each game has values of its own.
std::string GameKey() { return "\\Software\\Quillon\\" + std::to_string(Runner().game_id); }

// Without a registry store a value reads as missing, so the callers return their empty string, 0
// or false.
std::optional<RegistryValue> ReadRegistry(RegistryRoot root, std::string_view key, std::string_view name) {
    platform::RegistryStore* store = platform::UserRegistry();
    return store != nullptr ? store->ReadValue(root, key, name) : std::nullopt;
}

void WriteRegistry(RegistryRoot root, std::string_view key, std::string_view name, RegistryValue value) {
    if (platform::RegistryStore* store = platform::UserRegistry()) store->WriteValue(root, key, name, value);
}

// A value of the other kind is not converted: a number read as a string gives "", and RealOf gives
// 0 for a string.
std::string StringOf(const std::optional<RegistryValue>& value) {
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text != nullptr ? *text : std::string();
}

double RealOf(const std::optional<RegistryValue>& value) {
    const double* real = value ? std::get_if<double>(&*value) : nullptr;
    return real != nullptr ? *real : 0.0;
}

void registry_write_string(std::string_view name, std::string_view text) {
    // The view is copied into a std::string, the type that StringOf looks for when the value is
    // read back.
    WriteRegistry(RegistryRoot::kCurrentUser, GameKey(), name, std::string(text));
}
void registry_write_real(std::string_view name, double x) {
    WriteRegistry(RegistryRoot::kCurrentUser, GameKey(), name, x);
}
std::string registry_read_string(std::string_view name) {
    return StringOf(ReadRegistry(RegistryRoot::kCurrentUser, GameKey(), name));
}
double registry_read_real(std::string_view name) {
    return RealOf(ReadRegistry(RegistryRoot::kCurrentUser, GameKey(), name));
}
bool registry_exists(std::string_view name) {
    return ReadRegistry(RegistryRoot::kCurrentUser, GameKey(), name).has_value();
}

void registry_set_root(int64_t root) {
    // The cast relies on the numbering of RegistryRoot, so 0 to 3 must stay its valid values. Any
    // other number selects the current user.
    g_root = root >= 0 && root <= 3 ? static_cast<RegistryRoot>(root) : RegistryRoot::kCurrentUser;
}

void registry_write_string_ext(std::string_view key, std::string_view name, std::string_view text) {
    // These functions can reach any key, so secure mode stops them; writing below GameKey and all
    // reading stay allowed.
    if (SecureMode()) return Fail(msg::kSecureRegistry, key);
    WriteRegistry(g_root, key, name, std::string(text));
}
void registry_write_real_ext(std::string_view key, std::string_view name, double x) {
    if (SecureMode()) return Fail(msg::kSecureRegistry, key);
    WriteRegistry(g_root, key, name, x);
}
std::string registry_read_string_ext(std::string_view key, std::string_view name) {
    return StringOf(ReadRegistry(g_root, key, name));
}
double registry_read_real_ext(std::string_view key, std::string_view name) {
    return RealOf(ReadRegistry(g_root, key, name));
}
bool registry_exists_ext(std::string_view key, std::string_view name) {
    return ReadRegistry(g_root, key, name).has_value();
}

// ---- Registration --------------------------------------------------------------------------

constexpr FunctionDef kFileFunctions[] = {
    {"file_bin_open", file_bin_open, 2},
    {"file_bin_rewrite", file_bin_rewrite, 1},
    {"file_bin_close", file_bin_close, 1},
    {"file_bin_size", file_bin_size, 1},
    {"file_bin_position", file_bin_position, 1},
    {"file_bin_seek", file_bin_seek, 2},
    {"file_bin_read_byte", file_bin_read_byte, 1},
    {"file_bin_write_byte", file_bin_write_byte, 2},

    {"file_text_open_read", file_text_open<OpenKind::kRead>, 1},
    {"file_text_open_write", file_text_open<OpenKind::kWrite>, 1},
    {"file_text_open_append", file_text_open<OpenKind::kAppend>, 1},
    {"file_text_close", file_text_close, 1},
    {"file_text_read_string", file_text_read_string, 1},
    {"file_text_read_real", file_text_read_real, 1},
    {"file_text_readln", file_text_readln, 1},
    {"file_text_eof", file_text_eof, 1},
    {"file_text_eoln", file_text_eoln, 1},
    {"file_text_write_string", file_text_write_string, 2},
    {"file_text_write_real", file_text_write_real, 2},
    {"file_text_writeln", file_text_writeln, 1},

    {"file_open_read", file_open<OpenKind::kRead>, 1},
    {"file_open_write", file_open<OpenKind::kWrite>, 1},
    {"file_open_append", file_open<OpenKind::kAppend>, 1},
    {"file_close", file_close, 0},
    {"file_read_string", file_read_string, 0},
    {"file_read_real", file_read_real, 0},
    {"file_readln", file_readln, 0},
    {"file_eof", file_eof, 0},
    {"file_eoln", file_eoln, 0},
    {"file_write_string", file_write_string, 1},
    {"file_write_real", file_write_real, 1},
    {"file_writeln", file_writeln, 0},

    Def<file_exists>("file_exists"),
    Def<directory_exists>("directory_exists"),
    Def<file_delete>("file_delete"),
    Def<file_rename>("file_rename"),
    Def<file_copy>("file_copy"),
    Def<directory_create>("directory_create"),
    Def<file_find_first>("file_find_first"),
    Def<file_find_next>("file_find_next"),
    Def<file_find_close>("file_find_close"),
    Def<file_attributes>("file_attributes"),
    Def<filename_name>("filename_name"),
    Def<filename_path>("filename_path"),
    Def<filename_dir>("filename_dir"),
    Def<filename_drive>("filename_drive"),
    Def<filename_ext>("filename_ext"),
    Def<filename_change_ext>("filename_change_ext"),
    {"disk_free", disk_space<true>, kAnyArgumentCount},
    {"disk_size", disk_space<false>, kAnyArgumentCount},
    Def<parameter_count>("parameter_count"),
    Def<parameter_string>("parameter_string"),
    Def<environment_get_variable>("environment_get_variable"),

    Def<export_include_file>("export_include_file"),
    Def<export_include_file_location>("export_include_file_location"),
    Def<discard_include_file>("discard_include_file"),
    Def<execute_program>("execute_program"),
    Def<execute_shell>("execute_shell"),

    Def<ini_open>("ini_open"),
    Def<ini_close>("ini_close"),
    {"ini_read_string", ini_read_string, 3},
    Def<ini_read_real>("ini_read_real"),
    Def<ini_write_string>("ini_write_string"),
    Def<ini_write_real>("ini_write_real"),
    Def<ini_key_exists>("ini_key_exists"),
    Def<ini_section_exists>("ini_section_exists"),
    Def<ini_key_delete>("ini_key_delete"),
    Def<ini_section_delete>("ini_section_delete"),

    Def<registry_write_string>("registry_write_string"),
    Def<registry_write_real>("registry_write_real"),
    Def<registry_read_string>("registry_read_string"),
    Def<registry_read_real>("registry_read_real"),
    Def<registry_exists>("registry_exists"),
    Def<registry_set_root>("registry_set_root"),
    Def<registry_write_string_ext>("registry_write_string_ext"),
    Def<registry_write_real_ext>("registry_write_real_ext"),
    Def<registry_read_string_ext>("registry_read_string_ext"),
    Def<registry_read_real_ext>("registry_read_real_ext"),
    Def<registry_exists_ext>("registry_exists_ext"),
};

}  // namespace

// Created on the first call and the same object from then on. It holds the program parameters and
// the process_messages given to RunProgram, and ResetFileFunctions does not clear it.
FileFunctionContext& FileContext() {
    static FileFunctionContext context;
    return context;
}

// Secure mode needs a non-zero "Warning". If "QuillonRunning" exists it must be non-zero as well:
// 1 and 0 give false, 1 and no second value give true.
bool ReadSecureModePreference() {
    constexpr std::string_view kPreferences = "\\Software\\Quillon\\Version 8\\Preferences";
    platform::RegistryStore* store = platform::UserRegistry();
    // No registry or no preferences key means secure mode is off.
    if (store == nullptr || !store->KeyExists(RegistryRoot::kCurrentUser, kPreferences)) return false;
    // A boolean is stored as a number; any other kind of value counts as false.
    auto truth = [](const std::optional<RegistryValue>& value) { return RealOf(value) != 0.0; };
    bool secure = truth(store->ReadValue(RegistryRoot::kCurrentUser, kPreferences, "Warning"));
    std::optional<RegistryValue> running =
        store->ReadValue(RegistryRoot::kCurrentUser, kPreferences, "QuillonRunning");
    if (running) secure = secure && truth(running);
    return secure;
}

// The table is a constant with static lifetime, so the span stays valid for the whole run.
std::span<const FunctionDef> FileFunctionTable() { return kFileFunctions; }

// Overwriting the slots closes files still open through FileCloser, which writes out buffered data
// but reports no errors. Ids, searches and the INI file held by a script are invalid afterwards.
void ResetFileFunctions() {
    g_binary = {};
    g_text = {};
    g_single = TextFile{};
    g_search = FileSearch{};
    g_ini.reset();
    g_root = RegistryRoot::kCurrentUser;
}

}  // namespace quillon
