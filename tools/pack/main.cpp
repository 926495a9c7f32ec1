// quillon-pack: turns a project folder into a game file, or with --runner into a
// self-contained executable.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "Project_Reader.h"
#include "writer/Game_Writer.h"

namespace fs = std::filesystem;
using namespace quillon::pack;

namespace {

const char* const kUsage =
    "usage: quillon-pack PROJECT_DIR -o GAME [--runner RUNNER]\n"
    "  PROJECT_DIR        a folder with a game.json manifest (see tools/pack/README.md)\n"
    "  -o GAME            the game file to write\n"
    "  --runner RUNNER    put the data after a copy of this runner executable, making one\n"
    "                     self-contained game that runs when started directly\n";

// Reads through stream buffer iterators, which skip nothing, so whitespace and zero bytes survive.
// An empty file gives an empty result.
Bytes ReadWholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Writes next to the target, then renames, so a failed write never leaves half a file.
void WriteFileAtomically(const fs::path& path, const Bytes& bytes, bool executable) {
    // The suffix goes after the full name, so game.exe becomes game.exe.part in the same folder
    // and the rename stays within one directory.
    fs::path temporary = path;
    temporary += ".part";
    {
        // The inner scope closes the stream before the file is renamed. A failed open or write
        // leaves the stream in a failed state, so the one test after flush catches both.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    if (executable) {
        // Adds to the bits already set, and does so before the rename, so the new file already has
        // them when it takes its final name.
        fs::permissions(temporary, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    fs::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string project, output, runner;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails the bounds test and ends in the
        // unexpected argument branch, as does a second project folder. A repeated option keeps the
        // last value.
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--runner" && i + 1 < argc) {
            runner = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && project.empty()) {
            project = arg;
        } else {
            std::fprintf(stderr, "quillon-pack: unexpected argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (project.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        const GameFile game = ReadProject(project);
        // Seeded afresh on each run, so packing the same project twice normally gives different
        // bytes.
        std::mt19937 random(std::random_device{}());
        // Without a runner the data still goes where the runner searches for it.
        const Bytes prefix = runner.empty() ? Bytes() : ReadWholeFile(runner);
        // Reading, scrambling and joining finish in memory first, so an exception there leaves an
        // existing output untouched.
        WriteFileAtomically(output, AppendToRunner(prefix, WriteGameData(game, random)), !runner.empty());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
