// Runs script code in the interpreter for bench/run: the first file is the program,
// every further NAME=FILE argument a script, and --instances=N puts N instances in the
// room for `with`. Prints the program's result and the processor seconds spent
// executing it (compilation excluded).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Builtin_Tables.h"
#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "runtime/Instance_Class.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillon_bench PROGRAM [NAME=SCRIPT ...] [--instances=N]\n");
        return 2;
    }
    RegisterBuiltins();

    CRoomInstances room;
    SetCurrentInstances(&room);
    std::vector<std::unique_ptr<CCode>> scripts;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--instances=", 0) == 0) {
            for (long n = std::strtol(arg.c_str() + 12, nullptr, 10); n > 0; --n) room.AddInstance(-1, 0, 0);
            continue;
        }
        const size_t eq = arg.find('=');
        scripts.push_back(std::make_unique<CCode>(ReadFile(arg.substr(eq + 1)), false));
        AddScript(arg.substr(0, eq), scripts.back().get());
    }
    for (auto& script : scripts) {
        if (!Compile(*script)) {
            std::fprintf(stderr, "%s\n", Errors().text.c_str());
            return 1;
        }
    }
    CCode program(ReadFile(argv[1]), false);
    if (!Compile(program)) {
        std::fprintf(stderr, "%s\n", Errors().text.c_str());
        return 1;
    }
    CInstance self;
    RValue result;
    // Processor time, as Lua's os.clock measures it: the machine is shared.
    const std::clock_t start = std::clock();
    const bool ok = ExecuteCode(&self, &self, program, result);
    const double elapsed = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (!ok) {
        std::fprintf(stderr, "%s\n", Errors().text.c_str());
        return 1;
    }
    if (result.isString()) std::printf("length %zu\n", result.text().size());
    else std::printf("%.17g\n", result.real());
    std::printf("seconds %.6f\n", elapsed);
    return 0;
}
