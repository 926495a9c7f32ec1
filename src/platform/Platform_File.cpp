/*
 * Wraps POSIX file calls so that a target is replaced whole or left alone, and so that stdio
 * streams open without being emptied. ReplaceFile and CopyFileReplacing differ in the filler they
 * hand to WriteReplacing, which owns the temporary file, its mode and the final rename. The stream
 * functions work on a FILE the caller still owns, and flush it where they then act on its
 * descriptor.
 */
#include "platform/Platform_File.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace quillon::platform {

namespace {

// write may take fewer bytes than asked or be interrupted by a signal, so the loop moves on by
// what was taken and repeats an interrupted call. Empty input succeeds without a write.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Creates a fresh temporary file beside `target` (created with mode 0666 less the umask,
// like any new file), lets `fill` write it, then renames it over the target. `mode`, when
// not zero, is given to the new file; otherwise an existing target's mode is kept.
bool WriteReplacing(const std::filesystem::path& target, mode_t mode,
                    const std::function<bool(int)>& fill) {
    struct stat old {};
    if (mode == 0 && stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
    static unsigned counter = 0;
    std::filesystem::path temporary;
    int fd = -1;
    // O_EXCL refuses a name that exists, so no other file is overwritten; the next number is tried
    // instead, up to 100 times. Another error, such as a missing directory, ends the search at
    // once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::string name = ".";
        name.append(target.filename().string()).append(".").append(std::to_string(getpid()));
        name.append(".").append(std::to_string(++counter)).append(".tmp");
        temporary = target;
        temporary.replace_filename(name);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // fchmod sets the bits exactly, whereas the mode given to open is cut by the umask.
    bool ok = fill(fd) && (mode == 0 || fchmod(fd, mode) == 0);
    // close stands first so that it runs even after a failed fill; its own error, which can report
    // a late write failure, still prevents the rename.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& target, std::string_view contents) {
    return WriteReplacing(target, 0, [&](int fd) {
        return WriteAll(fd, contents.data(), contents.size());
    });
}

bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    // Directories, pipes and devices are refused before a temporary file is made.
    bool ok = fstat(in, &info) == 0 && S_ISREG(info.st_mode);
    ok = ok && WriteReplacing(target, info.st_mode & 07777, [&](int out) {
        char buffer[65536];
        for (;;) {
            ssize_t got = read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) return true;
            if (!WriteAll(out, buffer, static_cast<size_t>(got))) return false;
        }
    });
    close(in);
    return ok;
}

std::FILE* OpenBinaryFile(const std::filesystem::path& path, int mode) {
    const int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
    const char* stdio_mode = mode == 0 ? "rb" : mode == 1 ? "wb" : "r+b";
    // O_CREAT goes with all three modes, so even opening for reading makes a missing file, empty.
    const int fd = open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, stdio_mode);  // fdopen never truncates
    if (stream == nullptr) close(fd);
    return stream;
}

bool EmptyFile(std::FILE* file) {
    // Flushing first keeps bytes still in the stream's buffer from reaching the file after it was
    // cut.
    return std::fflush(file) == 0 && ftruncate(fileno(file), 0) == 0 && std::fseek(file, 0, SEEK_SET) == 0;
}

int64_t OpenFileSize(std::FILE* file) {
    struct stat info {};
    if (std::fflush(file) != 0 || fstat(fileno(file), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t FilePosition(std::FILE* file) { return static_cast<int64_t>(ftello(file)); }

bool SeekFile(std::FILE* file, int64_t position) {
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

std::optional<uint64_t> SetFileSizeLimit(std::optional<uint64_t> bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const std::optional<uint64_t> previous =
        limit.rlim_cur == RLIM_INFINITY ? std::nullopt : std::optional<uint64_t>(limit.rlim_cur);
    // Without a value the soft limit rises to the hard one, which is left unchanged, so passing
    // the returned value back restores the earlier limit.
    limit.rlim_cur = bytes ? static_cast<rlim_t>(*bytes) : limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    return previous;
}

}  // namespace quillon::platform
