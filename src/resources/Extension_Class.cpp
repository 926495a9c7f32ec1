/*
 * Reads extension packages, decodes the file contents stored with them and writes library and
 * other files out on request. CExtensionPackage::Read first takes the file, function and constant
 * records, then the data block, whose contents follow the order of the file records. Script
 * contents are cut into function code by ParseScriptCode, while library and other bytes wait in
 * memory for ExportFiles.
 */
#include "resources/Extension_Class.h"

#include <memory>
#include <random>

#include "resources/Resource_List.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
constexpr uint32_t kSeedDivisor = 250;
constexpr uint32_t kPermutationSteps = 10000;
constexpr uint32_t kSwapBound = 254;

// Cuts spaces and control characters from both ends; text made only of those becomes empty. The
// unsigned casts keep bytes of 128 and above from counting as negative and being cut too.
std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

// A name that stays inside its folder when appended to it.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}
}  // namespace

// Starts from the identity and only swaps neighbours, so the result stays a permutation and can be
// inverted. Seed 1000 has remainder 0 and quotient 4: the first step gives k = (1 * 3 + 4) % 254 +
// 1 = 8 and swaps entries 8 and 9.
std::array<uint8_t, 256> ExtensionDataPermutation(int32_t seed) {
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[size_t(i)] = uint8_t(i);
    // A negative seed is taken by its 32-bit pattern: -1 becomes 4294967295, with remainder 45 and
    // quotient 17179869.
    const uint32_t s = static_cast<uint32_t>(seed);
    const uint64_t remainder = s % kSeedDivisor, quotient = s / kSeedDivisor;
    for (uint64_t t = 1; t <= kPermutationSteps; ++t) {
        // The largest k is 254, so k + 1 still fits the table. Entry 0 is never swapped, and byte
        // 0 maps to itself.
        const size_t k = size_t((t * (remainder + 3) + quotient) % kSwapBound) + 1;  // 1..254
        std::swap(p[k], p[k + 1]);
    }
    return p;
}

bool CExtensionFunction::Read(CStream& stream) {
    if (stream.ReadInteger() != kExtensionRecordVersion) return false;
    name = stream.ReadString();
    external_name = stream.ReadString();
    call_convention = stream.ReadInteger();
    id = stream.ReadInteger();
    argument_count = stream.ReadInteger();
    for (int32_t& type : argument_types) type = stream.ReadInteger();
    result_type = stream.ReadInteger();
    return true;
}

bool CExtensionConstant::Read(CStream& stream) {
    if (stream.ReadInteger() != kExtensionRecordVersion) return false;
    name = stream.ReadString();
    value = stream.ReadString();
    return true;
}

bool CExtensionFile::Read(CStream& stream) {
    if (stream.ReadInteger() != kExtensionRecordVersion) return true;
    file_name = stream.ReadString();
    kind = stream.ReadInteger();
    init_function = stream.ReadString();
    final_function = stream.ReadString();
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    functions.resize(size_t(count));
    for (CExtensionFunction& f : functions) {
        if (!f.Read(stream)) return false;
    }
    if (!ReadCount(stream, 4, count)) return false;
    constants.resize(size_t(count));
    for (CExtensionConstant& c : constants) {
        if (!c.Read(stream)) return false;
    }
    return true;
}

void CExtensionFile::ParseScriptCode(const std::vector<uint8_t>& bytes) {
    // Functions without a matching section end up with empty code.
    for (CExtensionFunction& f : functions) f.code.clear();
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        // A carriage return ends the line and line feeds are dropped, so CR LF pairs and lone
        // carriage returns both work.
        if (b == '\r') {
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is emptied before the next line
            // is collected.
            line.clear();
        } else if (b != '\n') {
            line.push_back(char(b));
        }
    }
    // Text after the last carriage return is not a line.
    auto isDefine = [](const std::string& l) { return l.starts_with("#define"); };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isDefine(lines[i])) continue;
        // "#define" has 7 characters; the rest of the line, trimmed, is the section name.
        const std::string section = Trim(lines[i].substr(7));
        std::string code;
        size_t j = i + 1;
        for (; j < lines.size() && !isDefine(lines[j]); ++j) {
            // Breaks go between lines, so a section of two lines has one break and none at its
            // end.
            if (j > i + 1) code += "\r\n";
            code += lines[j];
        }
        for (CExtensionFunction& f : functions) {
            // The search goes on after a match because several functions may share an external
            // name. A later section of the same name replaces the code.
            if (f.external_name == section) f.code = code;
        }
        // j is at the next "#define" or past the last line; stepping back one lets the loop's own
        // increment land there.
        i = j - 1;
    }
}

// Gives a new package a folder name from "temp0" to "temp998", which Read replaces with the stored
// one.
CExtensionPackage::CExtensionPackage() {
    static std::mt19937 random{std::random_device{}()};
    folder_name = "temp" + std::to_string(std::uniform_int_distribution<int>(0, 998)(random));
}

bool CExtensionPackage::Read(CStream& stream) {
    files.clear();
    if (stream.ReadInteger() != kExtensionRecordVersion) return false;
    name = stream.ReadString();
    folder_name = stream.ReadString();
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    files.resize(size_t(count));
    for (CExtensionFile& file : files) {
        if (!file.Read(stream)) return false;
    }
    for (CExtensionFile& file : files) {
        for (CExtensionFunction& f : file.functions) {
            // Trimming has to come before the data is handled, because ParseScriptCode compares
            // external names with trimmed section names.
            f.name = Trim(f.name);
            f.external_name = Trim(f.external_name);
            if (f.external_name.empty()) f.external_name = f.name;
            // With five or more arguments the stored types are overridden, and all 17 become 2.
            if (f.argument_count >= 5) f.argument_types.fill(2);
        }
    }

    // The data block: a seed, one plain byte, then bytes through the permutation.
    std::unique_ptr<CStream> data = stream.ReadBlock();
    std::vector<uint8_t>& bytes = data->Bytes();
    const int32_t seed = data->ReadInteger();
    const std::array<uint8_t, 256> forward = ExtensionDataPermutation(seed);
    std::array<uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i) inverse[forward[size_t(i)]] = uint8_t(i);
    // Bytes 0..3 are the seed and byte 4 is plain, so decoding starts at 5. It works in place and
    // must be finished before ReadCompressed takes the contents from the same block.
    for (size_t i = 5; i < bytes.size(); ++i) bytes[i] = inverse[bytes[i]];

    for (CExtensionFile& file : files) {
        // A file of this kind takes nothing from the block; reading here would give it the next
        // file's contents.
        if (file.kind == kExtensionNoData) continue;
        // Read before the kind is examined, so a file of an unlisted kind still uses up its
        // contents and the following files stay aligned.
        std::unique_ptr<CStream> contents = data->ReadCompressed();
        if (file.kind == kExtensionScript) {
            file.ParseScriptCode(contents->Bytes());
        } else if (file.kind == kExtensionLibrary || file.kind == kExtensionOther) {
            file.data = std::move(contents->Bytes());
        }
    }
    return true;
}

bool CExtensionPackage::ExportFiles(const std::filesystem::path& directory) const {
    if (!IsPlainName(folder_name)) return false;
    const std::filesystem::path folder = directory / folder_name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    bool ok = true;
    for (const CExtensionFile& file : files) {
        if (file.kind != kExtensionLibrary && file.kind != kExtensionOther) continue;
        // ok stands last in the chain: in front, one failure would short-circuit the writes of the
        // remaining files.
        ok = IsPlainName(file.file_name) && WriteFileReplacing(folder / file.file_name, file.data) && ok;
    }
    return ok;
}

}  // namespace quillon
