// Included files: files the game carries (music, data, documents) that are written to
// disk at start or on request and removed again at the end, with the limits of secure
// mode. The temporary directory is passed in by the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kIncludedFileSectionVersion = 800;
inline constexpr int32_t kIncludedFileRecordVersion = 800;

enum ExportKind : int32_t {
    kExportNone = 0,
    kExportTempDirectory = 1,
    kExportCurrentDirectory = 2,
    kExportFolder = 3,
};

class CDataFile {
public:
    std::string file_name;    // the name under which the file is exported
    std::string source_path;  // where it came from when the game was made; unused
    bool stored = false;      // the bytes are held and can be exported
    int32_t size = 0;
    bool data_present = false;
    std::vector<uint8_t> data;
    int32_t export_kind = kExportCurrentDirectory;
    std::string folder;       // for kExportFolder
    bool overwrite = false;
    bool free_after_export = true;
    bool remove_at_end = true;

    // The record (version 800).
    bool Read(CStream& stream);
};

std::vector<std::unique_ptr<CDataFile>>& IncludedFiles();

// Version 800, a count, then that many compressed blocks of one record each. False at
// the first record of another version.
bool LoadIncludedFileSection(CStream& stream);

// The first file of exactly that name, or -1.
int32_t FindIncludedFile(std::string_view fileName);
CDataFile* GetIncludedFile(int32_t index);

// Writes the bytes when the file is stored and the path does not exist or overwrite is
// on; true when written. A failed write gives false and no message.
bool ExportIncludedFileTo(const CDataFile& file, const std::filesystem::path& path);
// Exports by the file's export kind, with the secure-mode refusals reported as
// non-fatal errors; drops the bytes afterwards when free after export is on.
bool ExportIncludedFile(CDataFile& file, const std::filesystem::path& tempDirectory);
// Drops the bytes; the file can no longer be exported.
void DiscardIncludedFile(CDataFile& file);
// Deletes the exported file when remove at end is on; true when it was deleted (or
// nothing was to be done).
bool RemoveIncludedFile(const CDataFile& file, const std::filesystem::path& tempDirectory);

// Every file in index order; always true.
bool ExportAllIncludedFiles(const std::filesystem::path& tempDirectory);
bool RemoveAllIncludedFiles(const std::filesystem::path& tempDirectory);

}  // namespace quillon
