// Extension packages as the game file carries them: packages of files (libraries,
// script code, other files) with the functions and constants they declare.
//
// Reading keeps the bytes of library and other files in memory; they are written into
// the package folder when the packages are prepared (ExportFiles), so that reading a
// game never touches the disk.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kExtensionRecordVersion = 700;

enum ExtensionFileKind : int32_t {
    kExtensionLibrary = 1,
    kExtensionScript = 2,
    kExtensionNoData = 3,
    kExtensionOther = 4,
};

class CExtensionFunction {
public:
    std::string name;           // the name code uses
    std::string external_name;  // the DLL export or the script section
    int32_t call_convention = 0;  // 12 the C convention, otherwise callee-cleans
    int32_t id = 0;             // unique across all packages
    int32_t argument_count = -1;  // -1 any number
    std::array<int32_t, 17> argument_types{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};  // 1 string
    int32_t result_type = 2;    // 1 string, 2 real
    std::string code;           // the script code of a script-file function

    bool Read(CStream& stream);
};

class CExtensionConstant {
public:
    std::string name;
    std::string value;  // an expression

    bool Read(CStream& stream);
};

class CExtensionFile {
public:
    std::string file_name;
    int32_t kind = 0;
    std::string init_function;
    std::string final_function;
    std::vector<CExtensionFunction> functions;
    std::vector<CExtensionConstant> constants;
    std::vector<uint8_t> data;  // library and other files: the bytes to write out

    // False for a bad function or constant record (the stream would be misaligned).
    // A file record of another version leaves the file empty and reads nothing more.
    bool Read(CStream& stream);
    // Hands every function whose external name matches a "#define" section its code.
    void ParseScriptCode(const std::vector<uint8_t>& bytes);
};

class CExtensionPackage {
public:
    CExtensionPackage();

    std::string name;
    std::string folder_name;  // sub-folder of the temporary directory for the files
    std::vector<CExtensionFile> files;

    // The package record, its encoded file data included.
    bool Read(CStream& stream);
    // Writes the library and other files into directory / folder name. Names that
    // would leave that folder (a separator, ".", "..") are refused. False when a file
    // could not be written or was refused; the others are still written.
    bool ExportFiles(const std::filesystem::path& directory) const;
};

// The permutation applied to the package data bytes, made from the stored seed; the
// writer of game files applies the same one.
std::array<uint8_t, 256> ExtensionDataPermutation(int32_t seed);

}  // namespace quillon
