// The compiler: lexer, resolution, parser and tree pass, on the input as a program and
// as an expression.
#include <string_view>

#include "Fuzz_Support.h"
#include "code/Code_Main.h"
#include "debug/Code_Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool expression : {false, true}) {
        CCode code(text, expression);
        Compile(code);
        ClearErrorFlag();
    }
    fuzz::EndRun();
    return 0;
}
