// The INI reader: the input is an INI file; it is opened, read, changed and written back.
#include "Fuzz_Support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    using fuzz::Call;
    fuzz::WriteInput("input.ini", data, size);
    const RValue section("section"), key("key");
    Call("ini_open", {RValue("input.ini")});
    Call("ini_read_string", {section, key, RValue("none")});
    Call("ini_read_real", {section, RValue("number"), 1.5});
    Call("ini_section_exists", {RValue("other")});
    Call("ini_key_exists", {section, key});
    Call("ini_write_string", {section, RValue("written"), RValue("a = b")});
    Call("ini_write_real", {RValue("new"), key, -2.25});
    Call("ini_key_delete", {section, RValue("number")});
    Call("ini_section_delete", {RValue("other")});
    Call("ini_close", {});
    fuzz::EndRun();
    return 0;
}
