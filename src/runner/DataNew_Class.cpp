/*
 * Keeps the files carried inside the game, writes them to disk and removes them again.
 * LoadIncludedFileSection fills the list; ExportIncludedFile applies secure mode and the export
 * kind, then passes the resolved path to ExportIncludedFileTo for the writing. Export and removal
 * both get their path from ExportPath, so they meet at the same place only if given the same
 * temporary directory. The stored flag gates each export, and discarding a file clears it together
 * with the bytes.
 */
#include "runner/DataNew_Class.h"

#include <algorithm>

#include "debug/Code_Error.h"
#include "runner/Option_Main.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
// Game files name paths the Windows way.
std::filesystem::path LocalPath(std::string name) {
    // Turns sub\\a.txt into sub/a.txt; on POSIX systems a backslash is an ordinary character in a
    // name and would not separate folders.
    std::replace(name.begin(), name.end(), '\\', '/');
    return std::filesystem::path(name);
}

// Where a file of the given kind goes; empty for kExportNone.
std::filesystem::path ExportPath(const CDataFile& file, const std::filesystem::path& tempDirectory) {
    switch (file.export_kind) {
        case kExportTempDirectory: return tempDirectory / LocalPath(file.file_name);
        case kExportCurrentDirectory: return LocalPath(file.file_name);
        case kExportFolder: return LocalPath(file.folder) / LocalPath(file.file_name);
        default: return {};
    }
}
}  // namespace

bool CDataFile::Read(CStream& stream) {
    if (stream.ReadInteger() != kIncludedFileRecordVersion) return false;
    file_name = stream.ReadString();
    source_path = stream.ReadString();
    stored = stream.ReadBoolean();
    size = stream.ReadInteger();
    data_present = stream.ReadBoolean();
    // A block is read only when both flags are set; reading one otherwise would consume the fields
    // that follow.
    if (stored && data_present) data = std::move(stream.ReadBlock()->Bytes());
    export_kind = stream.ReadInteger();
    folder = stream.ReadString();
    overwrite = stream.ReadBoolean();
    free_after_export = stream.ReadBoolean();
    remove_at_end = stream.ReadBoolean();
    return true;
}

std::vector<std::unique_ptr<CDataFile>>& IncludedFiles() {
    static std::vector<std::unique_ptr<CDataFile>> files;
    return files;
}

bool LoadIncludedFileSection(CStream& stream) {
    auto& files = IncludedFiles();
    files.clear();
    if (stream.ReadInteger() != kIncludedFileSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CStream> block = stream.ReadCompressed();
        auto file = std::make_unique<CDataFile>();
        // Files read before a failing record stay in the list, although the section as a whole
        // reports failure.
        if (!file->Read(*block)) return false;
        files.push_back(std::move(file));
    }
    return true;
}

int32_t FindIncludedFile(std::string_view fileName) {
    const auto& files = IncludedFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i]->file_name == fileName) return int32_t(i);
    }
    return -1;
}

// The list keeps ownership, so the pointer is valid only until the section is loaded again.
CDataFile* GetIncludedFile(int32_t index) {
    const auto& files = IncludedFiles();
    return index >= 0 && size_t(index) < files.size() ? files[size_t(index)].get() : nullptr;
}

bool ExportIncludedFileTo(const CDataFile& file, const std::filesystem::path& path) {
    if (!file.stored) return false;
    std::error_code error;
    // Without the overwrite flag an existing file is left as it is, and the export counts as
    // failed.
    if (!file.overwrite && std::filesystem::exists(path, error)) return false;
    return WriteFileReplacing(path, file.data);
}

bool ExportIncludedFile(CDataFile& file, const std::filesystem::path& tempDirectory) {
    if (!file.stored) return false;
    // Nothing to write counts as success. This returns before the discard below, so the bytes stay
    // even when free_after_export is set.
    if (file.export_kind == kExportNone) return true;
    if (SecureModeRefuses(file.file_name)) {
        ReportRuntimeError("In secure mode you cannot export a data file to " + file.file_name, false);
        return false;
    }
    if (file.export_kind == kExportFolder) {
        if (SecureMode()) {
            ReportRuntimeError("In secure mode you cannot export a data file to an indicated directory.", false);
            return false;
        }
        std::error_code ignored;  // a folder that cannot be made shows as a failed write
        std::filesystem::create_directories(LocalPath(file.folder), ignored);
    }
    const bool written = ExportIncludedFileTo(file, ExportPath(file, tempDirectory));
    // Discarding waits until after the write, which reads file.data. A later export of the same
    // file then returns false at the stored check.
    if (file.free_after_export) DiscardIncludedFile(file);
    return written;
}

void DiscardIncludedFile(CDataFile& file) {
    if (!file.stored) return;
    file.stored = false;
    file.data = {};
}

bool RemoveIncludedFile(const CDataFile& file, const std::filesystem::path& tempDirectory) {
    if (!file.remove_at_end) return true;
    // Removal repeats the secure mode tests of the export, so that a path the export would have
    // refused is not deleted either.
    if (SecureModeRefuses(file.file_name)) return false;
    if (file.export_kind == kExportNone) return true;
    if (file.export_kind == kExportFolder && SecureMode()) return false;
    const std::filesystem::path path = ExportPath(file, tempDirectory);
    std::error_code error;
    // std::filesystem::remove gives false for a path that does not exist, so a file that was never
    // written reports false here.
    return !path.empty() && std::filesystem::remove(path, error);
}

bool ExportAllIncludedFiles(const std::filesystem::path& tempDirectory) {
    // Single results are dropped, so one file that fails does not keep the others from being
    // exported.
    for (const auto& file : IncludedFiles()) ExportIncludedFile(*file, tempDirectory);
    return true;
}

bool RemoveAllIncludedFiles(const std::filesystem::path& tempDirectory) {
    for (const auto& file : IncludedFiles()) RemoveIncludedFile(*file, tempDirectory);
    return true;
}

}  // namespace quillon
