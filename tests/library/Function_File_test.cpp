/*
 * Calls the built-in file, directory, INI, registry, program and name functions by name through
 * Call, then compares the returned value, the text from ReportedError and what is left on disk.
 * Many tests are tables of cases run in a loop, with ClearErrors before a case so that a message
 * belongs to that case alone. State lives outside the calls: numbered file slots, the single
 * unnumbered file, the open INI file, the registry root, the secure mode flag and FileContext. The
 * order of calls inside a test therefore matters, and some cases rely on what an earlier one left
 * behind.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "app/Runner_Form.h"
#include "code/Code_Function.h"
#include "library/Builtin_Test_Util.h"
#include "library/Function_File.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Registry.h"
#include "runner/DataNew_Class.h"
#include "runner/Option_Main.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

using FileFunctions = BuiltinTest;

// Compares the whole table in both directions: a function missing from FileFunctionTable, an extra
// one or a changed argument count makes the two maps differ. Adding a built-in to that table
// therefore needs an entry here too.
TEST(FileFunctionRegistry, ArgumentCountsAreTheDocumentedOnes) {
    // A count of -1 stands for a variable number of arguments: disk_free and disk_size are called
    // further down both with no argument and with one.
    const std::map<std::string, int> expected = {
        {"file_bin_open", 2}, {"file_bin_rewrite", 1}, {"file_bin_close", 1}, {"file_bin_size", 1},
        {"file_bin_position", 1}, {"file_bin_seek", 2}, {"file_bin_read_byte", 1},
        {"file_bin_write_byte", 2}, {"file_text_open_read", 1}, {"file_text_open_write", 1},
        {"file_text_open_append", 1}, {"file_text_close", 1}, {"file_text_read_string", 1},
        {"file_text_read_real", 1}, {"file_text_readln", 1}, {"file_text_eof", 1},
        {"file_text_eoln", 1}, {"file_text_write_string", 2}, {"file_text_write_real", 2},
        {"file_text_writeln", 1}, {"file_open_read", 1}, {"file_open_write", 1},
        {"file_open_append", 1}, {"file_close", 0}, {"file_read_string", 0}, {"file_read_real", 0},
        {"file_readln", 0}, {"file_eof", 0}, {"file_eoln", 0}, {"file_write_string", 1},
        {"file_write_real", 1}, {"file_writeln", 0}, {"file_exists", 1}, {"directory_exists", 1},
        {"file_delete", 1}, {"file_rename", 2}, {"file_copy", 2}, {"directory_create", 1},
        {"file_find_first", 2}, {"file_find_next", 0}, {"file_find_close", 0},
        {"file_attributes", 2}, {"filename_name", 1}, {"filename_path", 1}, {"filename_dir", 1},
        {"filename_drive", 1}, {"filename_ext", 1}, {"filename_change_ext", 2}, {"disk_free", -1},
        {"disk_size", -1}, {"parameter_count", 0}, {"parameter_string", 1},
        {"environment_get_variable", 1}, {"export_include_file", 1},
        {"export_include_file_location", 2}, {"discard_include_file", 1}, {"execute_program", 3}, {"execute_shell", 2},
        {"ini_open", 1}, {"ini_close", 0}, {"ini_read_string", 3}, {"ini_read_real", 3},
        {"ini_write_string", 3}, {"ini_write_real", 3}, {"ini_key_exists", 2},
        {"ini_section_exists", 1}, {"ini_key_delete", 2}, {"ini_section_delete", 1},
        {"registry_write_string", 2}, {"registry_write_real", 2}, {"registry_read_string", 1},
        {"registry_read_real", 1}, {"registry_exists", 1}, {"registry_set_root", 1},
        {"registry_write_string_ext", 3}, {"registry_write_real_ext", 3},
        {"registry_read_string_ext", 2}, {"registry_read_real_ext", 2}, {"registry_exists_ext", 2},
    };
    std::map<std::string, int> registered;
    // The map is keyed by name, so two table entries with the same name would become one here,
    // with the count of the later entry.
    for (const FunctionDef& def : FileFunctionTable()) registered[def.name] = def.argc;
    EXPECT_EQ(registered, expected);
}

// ---- Binary files ----------------------------------------------------------------------------

TEST_F(FileFunctions, BinaryFileWritesSeeksReadsAndRewrites) {
    // Mode 2 allows both reading and writing. The first file opened gets slot 1, since numbering
    // starts at 1 and not at 0.
    double f = Call("file_bin_open", {Str("data.bin"), 2}).real();
    ASSERT_EQ(f, 1);
    // Values are reduced to one byte: 300 becomes 300 - 256 = 44 and -1 becomes 255. Five writes
    // leave both the size and the position at 5.
    for (double byte : {1.0, 300.0, -1.0, 2.5, 3.5}) Call("file_bin_write_byte", {f, byte});
    EXPECT_EQ(Call("file_bin_size", {f}).real(), 5);
    EXPECT_EQ(Call("file_bin_position", {f}).real(), 5);
    // Positions count from 0, so seeking to 1 skips the first byte. Two reads move on to 3, the 9
    // then replaces the byte written for 2.5, and the position ends at 4 while the size stays 5.
    Call("file_bin_seek", {f, 1});
    EXPECT_EQ(Call("file_bin_read_byte", {f}).real(), 44);   // 300 modulo 256
    EXPECT_EQ(Call("file_bin_read_byte", {f}).real(), 255);  // -1 modulo 256
    Call("file_bin_write_byte", {f, 9});                     // writing right after reading
    EXPECT_EQ(Call("file_bin_position", {f}).real(), 4);
    Call("file_bin_close", {f});
    EXPECT_EQ(ReadFile("data.bin"), std::string("\x01\x2c\xff\x09\x04", 5));  // 2.5 and 3.5 round to even

    // Opening in mode 2 keeps the five bytes, so the size of 0 afterwards can come only from
    // file_bin_rewrite.
    f = Call("file_bin_open", {Str("data.bin"), 2}).real();
    Call("file_bin_rewrite", {f});
    EXPECT_EQ(Call("file_bin_size", {f}).real(), 0);
    EXPECT_EQ(ReportedError(), "");
}

// Mode 0 only reads, mode 1 only writes and mode 2 does both. The mode is enforced when a byte is
// read or written, not when the file is opened, so a wrong operation reports its message while the
// handle stays valid and can still be closed.
TEST_F(FileFunctions, BinaryOpenModesDecideWhatIsAllowed) {
    WriteFile("abc.bin", "abc");
    double write_only = Call("file_bin_open", {Str("abc.bin"), 1}).real();
    Call("file_bin_write_byte", {write_only, 'X'});
    EXPECT_EQ(ReportedError(), "");
    Call("file_bin_read_byte", {write_only});
    EXPECT_EQ(ReportedError(), "Error reading byte.");
    Call("file_bin_close", {write_only});
    EXPECT_EQ(ReadFile("abc.bin"), "Xbc");  // opening for writing does not empty the file

    ClearErrors();
    // The file holds three bytes, so position 3 is its end. Seeking there is allowed and only the
    // read that follows fails, whereas a negative position is refused by the seek itself.
    double read_only = Call("file_bin_open", {Str("abc.bin"), 0}).real();
    Call("file_bin_seek", {read_only, 3});
    Call("file_bin_read_byte", {read_only});
    EXPECT_EQ(ReportedError(), "Error reading byte.");  // past the end
    ClearErrors();
    Call("file_bin_write_byte", {read_only, 1});
    EXPECT_EQ(ReportedError(), "Error writing byte.");
    ClearErrors();
    Call("file_bin_seek", {read_only, -1});
    EXPECT_EQ(ReportedError(), "Error seeking.");

    // The check is for a positive number and not a fixed slot, because the read-only handle above
    // is still open and takes a slot.
    EXPECT_GT(Call("file_bin_open", {Str("new.bin"), 0}).real(), 0);  // a missing file is created
    EXPECT_TRUE(fs::exists("new.bin"));
    // A folder cannot be opened as a binary file. The result is -1, which no slot ever has,
    // together with a message.
    EXPECT_EQ(Call("file_bin_open", {Str("."), 2}).real(), -1);
    EXPECT_EQ(ReportedError(), "Error opening binary file.");
}

// Runs the same sequence for binary and text files: fill slots 1 to 32, fail on the next open,
// free one slot and get its number back. Scripts hold these numbers, so both the limit and the
// reuse are visible to them.
TEST_F(FileFunctions, ThirtyTwoSlotsPerKindAndClosingFreesTheNumber) {
    struct Kind { const char* open; const char* close; };
    const Kind kinds[] = {{"file_bin_open", "file_bin_close"}, {"file_text_open_write", "file_text_close"}};
    for (const Kind& kind : kinds) {
        // The binary open takes a mode as its second argument and the text open takes none, so the
        // lambda picks the call by comparing the function name.
        auto open = [&](int i) {
            std::string name = std::to_string(i) + ".f";
            return std::string(kind.open) == "file_bin_open" ? Call(kind.open, {Str(name), 2})
                                                              : Call(kind.open, {Str(name)});
        };
        // Stops at the first wrong number, because the steps below only make sense when all 32
        // slots are taken.
        for (int i = 1; i <= 32; ++i) ASSERT_EQ(open(i).real(), i) << kind.open;
        ClearErrors();
        EXPECT_EQ(open(33).real(), -1) << kind.open;
        EXPECT_EQ(ReportedError(), "Cannot open another file (maximum exceeded).");
        // Slot 5 is the only free one after this close, so the next open must return exactly 5.
        // The failed open of 33.f must not have used up anything.
        Call(kind.close, {5});
        EXPECT_EQ(open(34).real(), 5) << kind.open;
        // Includes slot 5, which was opened again above, so no file of this kind stays open when
        // the loop goes on to the next kind.
        for (int i = 1; i <= 32; ++i) Call(kind.close, {double(i)});
    }
}

// Covers the ways a number can be wrong: below the range (0), above it (33, 40), in range but free
// (2, 7), and open in the wrong direction (1). Binary slot 1 counts as unopened although text slot
// 1 is open, so the two kinds have separate slot tables.
TEST_F(FileFunctions, OperationsOnFilesThatAreNotOpenReportTheirMessage) {
    Call("file_text_open_write", {Str("w.txt")});  // slot 1 writes, so reading it is wrong
    struct Case { const char* function; std::vector<RValue> args; const char* message; };
    // The messages are compared letter for letter, and they differ between related functions:
    // file_read_string says \"File not opened\" while file_eof says \"File is not opened\".
    // Sharing one text between them would break this table.
    const Case cases[] = {
        {"file_bin_rewrite", {1}, "Trying to rewrite unopened file."},
        {"file_bin_close", {0}, "Trying to close unopened file."},
        {"file_bin_size", {33}, "File is not opened."},
        {"file_bin_position", {1}, "File is not opened."},
        {"file_bin_seek", {1, 0}, "File is not opened."},
        {"file_bin_read_byte", {1}, "File is not opened."},
        {"file_bin_write_byte", {1, 0}, "File is not opened."},
        {"file_text_close", {0}, "Trying to close unexisting text file."},
        {"file_text_close", {33}, "Trying to close unexisting text file."},
        {"file_text_close", {7}, ""},  // a free slot in range: nothing happens
        {"file_text_read_string", {1}, "File is not opened for reading."},
        {"file_text_read_real", {2}, "File is not opened for reading."},
        {"file_text_readln", {1}, "File is not opened for reading."},
        {"file_text_eof", {1}, "File is not opened for reading."},
        {"file_text_eoln", {40}, "File is not opened for reading."},
        {"file_text_write_string", {2, RValue("x")}, "File not opened for writing."},
        {"file_text_write_real", {0, 1}, "File not opened for writing."},
        {"file_text_writeln", {2}, "File not opened for writing."},
        {"file_read_string", {}, "File not opened for reading."},
        {"file_read_real", {}, "File not opened for reading."},
        {"file_readln", {}, "File not opened for reading."},
        {"file_eof", {}, "File is not opened for reading."},
        {"file_eoln", {}, "File is not opened for reading."},
        {"file_write_string", {RValue("x")}, "File not opened for writing."},
        {"file_write_real", {1}, "File not opened for writing."},
        {"file_writeln", {}, "File not opened for writing."},
    };
    for (const Case& c : cases) {
        ClearErrors();
        // The argument count is known only at run time while Call takes a braced list, so the
        // arguments are copied into an array and the count selects one of three calls. The last
        // branch passes two arguments; a case with three would need a branch of its own.
        RValue args[3];
        std::copy(c.args.begin(), c.args.end(), args);
        RValue result = c.args.size() == 0   ? Call(c.function)
                        : c.args.size() == 1 ? Call(c.function, {args[0]})
                                             : Call(c.function, {args[0], args[1]});
        EXPECT_EQ(ReportedError(), c.message) << c.function;
        // A failed call gives the real 0, even for functions that normally return a string, such
        // as file_text_read_string.
        EXPECT_TRUE(result.isReal() && result.real() == 0) << c.function;
    }
}

// ---- Text files ------------------------------------------------------------------------------

TEST_F(FileFunctions, TextWritesReachTheFileAtOnceInTheirFormats) {
    // Reads the file while the slot is still open, which works only if a write is passed on to the
    // file at once and not held back until the close.
    double f = Call("file_text_open_write", {Str("out.txt")}).real();
    Call("file_text_write_string", {f, Str("abc")});
    EXPECT_EQ(ReadFile("out.txt"), "abc");  // before closing
    Call("file_text_writeln", {f});
    // The values cover a whole number, fractions, a negative zero and a number too small for six
    // decimals.
    for (double x : {3.0, 3.25, -2.5, 0.5, -0.0, 1e-7, 2.000001})
        Call("file_text_write_real", {f, x});
    Call("file_text_close", {f});
    // A real is written with a blank in front and no line end. Whole numbers have no decimals, so
    // 3.0 gives \" 3\"; others have six, so 3.25 gives \" 3.250000\". Both -0.0 and 1e-7 come out
    // as a plain \" 0\", without sign or decimals. The line end from file_text_writeln is CR LF.
    EXPECT_EQ(ReadFile("out.txt"),
              "abc\r\n 3 3.250000 -3.500000 0.500000 0 0 2.000001");

    // Appending must continue right after the last digit, without a line end or blank of its own,
    // so the file ends in \"000001+\".
    f = Call("file_text_open_append", {Str("out.txt")}).real();
    Call("file_text_write_string", {f, Str("+")});
    Call("file_text_close", {f});
    EXPECT_TRUE(ReadFile("out.txt").ends_with("000001+"));
    f = Call("file_text_open_write", {Str("out.txt")}).real();
    EXPECT_EQ(ReadFile("out.txt"), "");  // opening for writing empties the file
}

// Checks the value and also where the reader stops, by reading the rest of the line as a string.
// The character that ends a number is consumed with it: \"12-3\" gives 12 and leaves \"3\", and
// \"abc\" gives 0 and leaves \"bc\". A line end is the exception and stays in place.
TEST_F(FileFunctions, ReadingRealsFollowsTheTextRules) {
    struct Case { const char* line; double value; const char* rest; };
    // In \"1.2.3\" the first separator makes the 2 count as 0.2, and the second shrinks the scale
    // once more, so the 3 counts as 0.003 and the sum is 1.203. A comma works like a point, as
    // \"-12,5\" shows.
    const Case cases[] = {
        {"  -12,5 word", -12.5, "word"},
        {"3.250000", 3.25, ""},
        {" 3 4", 3, "4"},
        {"--5", 5, ""},          // each minus flips the sign while nothing is read
        {"1.2.3", 1.203, ""},    // a further separator shrinks the next digits
        {"\t-0.5x1", -0.5, "1"},
        {"0 5", 5, ""},          // blanks are skipped while the value is 0
        {"abc", 0, "bc"},
        {"", 0, ""},
        {"7\r\n8", 7, ""},       // the line end is not consumed
        {"12-3", 12, "3"},
    };
    for (const Case& c : cases) {
        WriteFile("r.txt", c.line);
        double f = Call("file_text_open_read", {Str("r.txt")}).real();
        // The small tolerance allows for rounding, since values such as 1.203 have no exact double
        // and are built up digit by digit.
        EXPECT_NEAR(Call("file_text_read_real", {f}).real(), c.value, 1e-12) << c.line;
        EXPECT_EQ(Call("file_text_read_string", {f}).text(), c.rest) << c.line;
        Call("file_text_close", {f});
    }
    EXPECT_EQ(ReportedError(), "");
}

// The text mixes the three line ends, with CR LF counting as one, and its last line has none. That
// must give four lines, with no empty line between \"a\" and \"b\".
TEST_F(FileFunctions, LinesEndWithCrLfLfOrCr) {
    WriteFile("lines.txt", "a\r\nb\nc\rd");
    double f = Call("file_text_open_read", {Str("lines.txt")}).real();
    std::vector<std::string> lines;
    while (Call("file_text_eof", {f}).real() == 0) {
        lines.push_back(Call("file_text_read_string", {f}).textCopy());
        // Reading a string stops before the line end and never steps over it, so eoln is 1 and a
        // second read gives nothing. Only file_text_readln moves on; without it the loop would not
        // end.
        EXPECT_EQ(Call("file_text_eoln", {f}).real(), 1);
        EXPECT_EQ(Call("file_text_read_string", {f}).text(), "");  // the line end stays
        Call("file_text_readln", {f});
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    // At the end of the file a read gives an empty string and no message, unlike a read from a
    // slot that is not open.
    EXPECT_EQ(Call("file_text_read_string", {f}).text(), "");
    EXPECT_EQ(ReportedError(), "");
}

// A missing file is an ordinary outcome that a script can test for by the -1, so no message
// appears. A folder under that name also gives -1 but does report, with a different text for
// reading, writing and appending.
TEST_F(FileFunctions, OpeningAMissingFileToReadFailsSilently) {
    EXPECT_EQ(Call("file_text_open_read", {Str("missing.txt")}).real(), -1);
    EXPECT_EQ(ReportedError(), "");
    fs::create_directory("folder");
    EXPECT_EQ(Call("file_text_open_read", {Str("folder")}).real(), -1);
    EXPECT_EQ(ReportedError(), "Error opening file for reading.");
    ClearErrors();
    EXPECT_EQ(Call("file_text_open_write", {Str("folder")}).real(), -1);
    EXPECT_EQ(ReportedError(), "Error opening file for writing.");
    ClearErrors();
    EXPECT_EQ(Call("file_text_open_append", {Str("folder")}).real(), -1);
    EXPECT_EQ(ReportedError(), "Error opening file for appending.");
}

// These functions take no file number, so each open has to close whatever was open before. The
// test never closes between writing and reading, and the text must still be complete.
TEST_F(FileFunctions, TheSingleFileClosesBeforeEachOpen) {
    Call("file_open_write", {Str("single.txt")});
    Call("file_write_string", {Str("one")});
    Call("file_write_real", {2});
    Call("file_writeln");
    Call("file_open_read", {Str("single.txt")});  // closes the written file first
    // The real brings its own blank, so \"one\" followed by 2 reads back as \"one 2\".
    EXPECT_EQ(Call("file_read_string").text(), "one 2");
    EXPECT_EQ(Call("file_eoln").real(), 1);
    Call("file_open_append", {Str("single.txt")});
    Call("file_write_string", {Str("x")});
    Call("file_close");
    EXPECT_EQ(ReadFile("single.txt"), "one 2\r\nx");
    Call("file_open_read", {Str("single.txt")});
    EXPECT_EQ(Call("file_read_real").real(), 0);  // 'o' ends the number at once
    Call("file_readln");
    EXPECT_EQ(Call("file_read_string").text(), "x");
    EXPECT_EQ(Call("file_eof").real(), 1);
    EXPECT_EQ(ReportedError(), "");
    // The failed open has still closed single.txt, which was being read until now. That is why the
    // next read reports that nothing is open and does not continue in the old file.
    Call("file_open_read", {Str("missing.txt")});
    EXPECT_EQ(ReportedError(), "");
    Call("file_read_string");
    EXPECT_EQ(ReportedError(), "File not opened for reading.");
}

// ---- Secure mode -----------------------------------------------------------------------------

TEST_F(FileFunctions, SecureModeRefusesEveryWriteOutsideTheFolderWithItsMessage) {
    fs::create_directory("sub");
    WriteFile("sub/x.txt", "keep");
    WriteFile("a.txt", "a");
    Runner().game_id = 5;
    SecureMode() = true;
    struct Case { std::function<RValue()> call; std::string message; };
    // Opening sub/new.bin in mode 0 is refused because that mode creates a missing file. Renaming
    // and copying check both names, so a path in either one is enough. The messages repeat the
    // name as the script gave it, backslashes included, and are matched exactly, down to
    // \"secure\" or \"Secure\".
    const Case cases[] = {
        {[] { return Call("file_bin_open", {Str("sub/x.txt"), 1}); }, "In secure mode you cannot write file sub/x.txt"},
        {[] { return Call("file_bin_open", {Str("sub\\x.txt"), 2}); }, "In secure mode you cannot write file sub\\x.txt"},
        {[] { return Call("file_bin_open", {Str("sub/new.bin"), 0}); }, "In secure mode you cannot write file sub/new.bin"},
        {[] { return Call("file_text_open_write", {Str("sub/x.txt")}); }, "In secure mode you cannot write file sub/x.txt"},
        {[] { return Call("file_text_open_append", {Str("sub/x.txt")}); }, "In secure mode you cannot append to file sub/x.txt"},
        {[] { return Call("file_open_write", {Str("sub/x.txt")}); }, "In secure mode you cannot write file sub/x.txt"},
        {[] { return Call("file_open_append", {Str("/tmp/y")}); }, "In secure mode you cannot append to file /tmp/y"},
        {[] { return Call("file_delete", {Str("sub/x.txt")}); }, "In Secure mode you cannot delete file sub/x.txt"},
        {[] { return Call("file_rename", {Str("a.txt"), Str("sub/b.txt")}); }, "In Secure mode you cannot rename file a.txt into sub/b.txt"},
        {[] { return Call("file_rename", {Str("sub/x.txt"), Str("b.txt")}); }, "In Secure mode you cannot rename file sub/x.txt into b.txt"},
        {[] { return Call("file_copy", {Str("sub/x.txt"), Str("b.txt")}); }, "In Secure mode you cannot copy file sub/x.txt to b.txt"},
        {[] { return Call("file_copy", {Str("a.txt"), Str("sub\\x.txt")}); }, "In Secure mode you cannot copy file a.txt to sub\\x.txt"},
        {[] { return Call("directory_create", {Str("sub/new")}); }, "In Secure mode you cannot create directory sub/new"},
        {[] { return Call("execute_program", {Str("touch"), Str("made.txt"), 1}); }, "In Secure mode you cannot execute program touch"},
        {[] { return Call("execute_shell", {Str("a.txt"), Str("")}); }, "In Secure mode you cannot execute program a.txt"},
        {[] { return Call("registry_write_string_ext", {Str("Software\\X"), Str("n"), Str("v")}); }, "In Secure mode you cannot write registry entries in Software\\X"},
        {[] { return Call("registry_write_real_ext", {Str("Software\\X"), Str("n"), 1}); }, "In Secure mode you cannot write registry entries in Software\\X"},
        // A drive prefix without a slash still names a place on that drive, outside the folder.
        {[] { return Call("directory_create", {Str("C:")}); }, "In Secure mode you cannot create directory C:"},
        {[] { return Call("directory_create", {Str("z:sub")}); }, "In Secure mode you cannot create directory z:sub"},
        {[] { return Call("file_text_open_write", {Str("C:x")}); }, "In secure mode you cannot write file C:x"},
        {[] { return Call("file_text_open_append", {Str("c:x")}); }, "In secure mode you cannot append to file c:x"},
        {[] { return Call("file_open_write", {Str("C:x")}); }, "In secure mode you cannot write file C:x"},
        {[] { return Call("file_bin_open", {Str("C:x"), 1}); }, "In secure mode you cannot write file C:x"},
        {[] { return Call("file_copy", {Str("a.txt"), Str("C:x")}); }, "In Secure mode you cannot copy file a.txt to C:x"},
        {[] { return Call("file_rename", {Str("a.txt"), Str("C:x")}); }, "In Secure mode you cannot rename file a.txt into C:x"},
        {[] { return Call("file_delete", {Str("C:x")}); }, "In Secure mode you cannot delete file C:x"},
    };
    for (const Case& c : cases) {
        ClearErrors();
        RValue result = c.call();
        EXPECT_EQ(ReportedError(), c.message);
        // Accepts both ways of failing: an open gives a negative number in place of a slot, other
        // functions give 0.
        EXPECT_LE(result.real(), 0) << c.message;
    }
    // Nothing happened: no file changed or appeared, no registry value was written.
    std::vector<std::string> names;
    // Only the entry named data itself is skipped. The walk still goes into that folder, so a file
    // created below it, for example under drive_c, would show up in the list.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
        if (entry.path().filename() != "data") names.push_back(entry.path().string());
    // The order in which a directory is listed is not defined, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"./a.txt", "./sub", "./sub/x.txt"}));
    EXPECT_EQ(ReadFile("sub/x.txt"), "keep");
    EXPECT_EQ(Call("registry_exists_ext", {Str("Software\\X"), Str("n")}).real(), 0);
}

// The counterpart of the refusals above: secure mode must not get in the way of a game that keeps
// to its own folder and key. One check for the whole sequence at the end is enough, because none
// of these calls may report anything.
TEST_F(FileFunctions, SecureModeAllowsBareNamesReadingAndTheGamesOwnKey) {
    fs::create_directory("sub");
    WriteFile("sub/x.txt", "x");
    Runner().game_id = 5;
    SecureMode() = true;
    double f = Call("file_text_open_write", {Str("bare.txt")}).real();
    EXPECT_GT(f, 0);
    Call("file_text_close", {f});
    Call("file_copy", {Str("bare.txt"), Str("copy.txt")});
    Call("file_delete", {Str("bare.txt")});
    EXPECT_FALSE(fs::exists("bare.txt"));
    EXPECT_TRUE(fs::exists("copy.txt"));
    // A path is allowed when it is only read. Binary mode 0 passes here because sub/x.txt exists
    // and nothing has to be created.
    EXPECT_GT(Call("file_text_open_read", {Str("sub/x.txt")}).real(), 0);
    EXPECT_GT(Call("file_bin_open", {Str("sub/x.txt"), 0}).real(), 0);
    // The functions without _ext take no key from the script and use the one belonging to game_id,
    // so writing stays allowed.
    Call("registry_write_string", {Str("n"), Str("v")});
    EXPECT_EQ(Call("registry_read_string", {Str("n")}).text(), "v");
    Call("ini_open", {Str("game.ini")});
    Call("ini_write_string", {Str("s"), Str("k"), Str("v")});
    // A colon after the first character is no drive.
    Call("file_text_close", {Call("file_text_open_write", {Str("ab:c")})});
    // In \"ab:c\" the colon is the third character. Only a colon in second place, as in \"C:x\",
    // makes a drive prefix.
    EXPECT_TRUE(fs::exists("ab:c"));
    EXPECT_EQ(ReportedError(), "");
}

// ---- File system -----------------------------------------------------------------------------

TEST_F(FileFunctions, FilesAreCopiedRenamedDeletedAndFoldersCreated) {
    WriteFile("a.txt", "A");
    WriteFile("b.txt", "B");
    // Creates the missing parents as well, and a backslash separates folders just as a slash does.
    Call("directory_create", {Str("one\\two\\three")});
    EXPECT_EQ(Call("directory_exists", {Str("one/two/three")}).real(), 1);
    EXPECT_EQ(Call("file_exists", {Str("one/two")}).real(), 0);  // a folder is no file
    EXPECT_EQ(Call("directory_exists", {Str("a.txt")}).real(), 0);

    Call("file_copy", {Str("a.txt"), Str("b.txt")});  // copying replaces
    EXPECT_EQ(ReadFile("b.txt"), "A");
    Call("file_copy", {Str("a.txt"), Str("one\\two\\c.txt")});
    EXPECT_EQ(ReadFile("one/two/c.txt"), "A");

    // Puts \"B\" back because the copy above left \"A\" in both files. Without this, a rename that
    // wrongly replaced b.txt could not be told from one that did nothing.
    WriteFile("b.txt", "B");
    Call("file_rename", {Str("a.txt"), Str("b.txt")});  // renaming never replaces
    EXPECT_EQ(ReadFile("b.txt"), "B");
    EXPECT_TRUE(fs::exists("a.txt"));
    Call("file_rename", {Str("a.txt"), Str("one\\moved.txt")});
    EXPECT_FALSE(fs::exists("a.txt"));
    EXPECT_EQ(ReadFile("one/moved.txt"), "A");

    Call("file_delete", {Str("one\\moved.txt")});
    EXPECT_EQ(Call("file_exists", {Str("one/moved.txt")}).real(), 0);
    // Also covers the rename onto an existing file, which is refused without a message.
    EXPECT_EQ(ReportedError(), "");
}

// Names are matched part by part against what exists on disk, folders included, and the spelling
// on disk wins. A name with no match keeps the spelling given by the script.
TEST_F(FileFunctions, NamesMatchWithoutRegardToCaseAndDrivesLiveInTheDataFolder) {
    fs::create_directories("Data");
    WriteFile("Data/Save.TXT", "saved");
    EXPECT_EQ(Call("file_exists", {Str("data\\save.txt")}).real(), 1);
    double f = Call("file_text_open_write", {Str("DATA/SAVE.txt")}).real();
    Call("file_text_write_string", {f, Str("new")});
    Call("file_text_close", {f});
    EXPECT_EQ(ReadFile("Data/Save.TXT"), "new");  // the existing file, not a second one
    // One entry in the folder shows that the write went to Save.TXT and did not create SAVE.txt
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("Data"), fs::directory_iterator()), 1);

    // The drive letter becomes a folder named drive_c below the data folder. The lower-case path
    // with slashes further down must end up in the same Games/Pong and not in a second tree.
    Call("directory_create", {Str("C:\\Games\\Pong")});
    EXPECT_TRUE(fs::is_directory(folder_ / "data/quillon/drive_c/Games/Pong"));
    f = Call("file_text_open_write", {Str("c:/games/pong/hi.txt")}).real();
    Call("file_text_close", {f});
    EXPECT_TRUE(fs::exists(folder_ / "data/quillon/drive_c/Games/Pong/hi.txt"));
}

TEST_F(FileFunctions, FileSearchFindsMatchingNamesWithTheAskedAttributes) {
    for (const char* name : {"a.txt", "B.TXT", "c.dat", ".hidden.txt", "sub/d.txt", "sub/e.dat"}) {
        // A name without a folder has an empty parent path, which create_directories does not
        // accept, so the current folder stands in for it.
        fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
        WriteFile(name, "x");
    }
    // Collects a whole search: file_find_first starts it and gives the first name, file_find_next
    // the following ones, and an empty name ends it. The search is shared state, so two of them
    // cannot be interleaved.
    auto all = [](const char* mask, double attr) {
        std::vector<std::string> names;
        for (std::string name = Call("file_find_first", {Str(mask), attr}).textCopy(); !name.empty();
             name = Call("file_find_next").textCopy())
            names.push_back(name);
        return names;
    };
    using Names = std::vector<std::string>;
    // Plain files are found whatever the attribute is; the bits only add to them, 2 for hidden
    // names and 16 for folders. The mask ignores case, and so does the order: by byte value B.TXT
    // would come before a.txt.
    EXPECT_EQ(all("*.txt", 0), (Names{"a.txt", "B.TXT"}));
    EXPECT_EQ(all("*.txt", 2), (Names{".hidden.txt", "a.txt", "B.TXT"}));
    EXPECT_EQ(all("*", 16), (Names{".", "..", "a.txt", "B.TXT", "c.dat", "sub"}));
    EXPECT_EQ(all("?.*", 0), (Names{"a.txt", "B.TXT", "c.dat"}));
    // The mask may contain a folder, but the names found come back without it.
    EXPECT_EQ(all("sub\\*.dat", 0), (Names{"e.dat"}));
    EXPECT_EQ(all("nothing*", 0), Names{});
    // Closing drops the names not yet fetched, so the next call gives an empty name although more
    // files match.
    Call("file_find_first", {Str("*"), 0});
    Call("file_find_close");
    EXPECT_EQ(Call("file_find_next").text(), "");
}

TEST_F(FileFunctions, FileAttributes) {
    WriteFile("plain.txt", "x");
    WriteFile("locked.txt", "x");
    // Taking away the write permission is what makes a file read-only here, which is bit 1. A
    // leading dot makes it hidden, which is bit 2.
    fs::permissions("locked.txt", fs::perms::owner_read);
    WriteFile(".secret", "x");
    fs::create_directory("dir");
    struct Case { const char* name; double attr; double expected; };
    // A missing file gives -1, to tell it from 0 for an attribute that is not set. One matching
    // bit is enough: DIR is asked for 16 | 1 and gives 1 for being a folder, although it is not
    // read-only.
    const Case cases[] = {
        {"missing.txt", 1, -1}, {"dir", 16, 1}, {"plain.txt", 16, 0}, {"plain.txt", 32, 1},
        {"plain.txt", 1, 0}, {"locked.txt", 1, 1}, {".secret", 2, 1}, {"plain.txt", 2 | 4 | 8, 0},
        {"DIR", 16 | 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("file_attributes", {Str(c.name), c.attr}).real(), c.expected) << c.name << " " << c.attr;
}

// Pure text work that needs no files. Path and name always add up to the original in these cases.
// The folder is the path without its last separator, except for a root such as \"C:\\\\\", where
// the separator has to stay.
TEST(FileNames, PartsOfAName) {
    struct Case { const char* f; const char* name; const char* path; const char* dir; const char* drive; const char* ext; const char* changed; };
    // The extension starts at the last dot of the name, so x.tar.gz has \".gz\", while the dot in
    // \"dir.d\\\\file\" belongs to the folder and does not count. Changing the extension appends
    // it when there is none. For a network path the drive is the server and share together.
    const Case cases[] = {
        {"C:\\games\\pong\\level1.dat", "level1.dat", "C:\\games\\pong\\", "C:\\games\\pong", "C:", ".dat", "C:\\games\\pong\\level1.sav"},
        {"C:\\readme", "readme", "C:\\", "C:\\", "C:", "", "C:\\readme.sav"},
        {"/home/u/x.tar.gz", "x.tar.gz", "/home/u/", "/home/u", "", ".gz", "/home/u/x.tar.sav"},
        {"\\\\server\\share\\f.txt", "f.txt", "\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share", ".txt", "\\\\server\\share\\f.sav"},
        {"dir.d\\file", "file", "dir.d\\", "dir.d", "", "", "dir.d\\file.sav"},
        {"plain", "plain", "", "", "", "", "plain.sav"},
        {"", "", "", "", "", "", ".sav"},
        {"\\top.txt", "top.txt", "\\", "\\", "", ".txt", "\\top.sav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("filename_name", {Str(c.f)}).text(), c.name) << c.f;
        EXPECT_EQ(Call("filename_path", {Str(c.f)}).text(), c.path) << c.f;
        EXPECT_EQ(Call("filename_dir", {Str(c.f)}).text(), c.dir) << c.f;
        EXPECT_EQ(Call("filename_drive", {Str(c.f)}).text(), c.drive) << c.f;
        EXPECT_EQ(Call("filename_ext", {Str(c.f)}).text(), c.ext) << c.f;
        EXPECT_EQ(Call("filename_change_ext", {Str(c.f), Str(".sav")}).text(), c.changed) << c.f;
    }
}

TEST_F(FileFunctions, DiskSpaceParametersAndEnvironment) {
    // The entry without a letter goes through the call form with no argument. The others show that
    // a bare letter and a full root are both accepted, in either case.
    for (const char* drive : {"", "C", "d:\\"}) {
        double free_bytes = drive[0] ? Call("disk_free", {Str(drive)}).real() : Call("disk_free").real();
        double size = drive[0] ? Call("disk_size", {Str(drive)}).real() : Call("disk_size").real();
        EXPECT_GT(free_bytes, 0) << drive;
        EXPECT_GE(size, free_bytes) << drive;
    }
    // Entry 0 is the program itself and is not counted, so three entries give a count of 2 and the
    // last valid index is 2. An index outside the list gives an empty string and no message.
    FileContext().parameters = {"/games/pong", "-fast", "two words"};
    EXPECT_EQ(Call("parameter_count").real(), 2);
    EXPECT_EQ(Call("parameter_string", {0}).text(), "/games/pong");
    EXPECT_EQ(Call("parameter_string", {2}).text(), "two words");
    EXPECT_EQ(Call("parameter_string", {3}).text(), "");
    EXPECT_EQ(Call("parameter_string", {-1}).text(), "");
    // An empty list must give 0, not the -1 that simply subtracting the program entry would
    // produce.
    FileContext().parameters.clear();
    EXPECT_EQ(Call("parameter_count").real(), 0);
    platform::SetEnvironment("QUILLON_TEST_VALUE", "v a l");
    EXPECT_EQ(Call("environment_get_variable", {Str("QUILLON_TEST_VALUE")}).text(), "v a l");
    EXPECT_EQ(Call("environment_get_variable", {Str("QUILLON_TEST_UNSET_VALUE")}).text(), "");
}

TEST_F(FileFunctions, ProgramsRunWithAnArgumentVectorAndCanBeAwaited) {
    // The argument text is split at blanks, with quotes keeping \"two words.txt\" together, and
    // gives three file names. The last argument of 1 waits for the program to end; without it the
    // checks below could run too early.
    Call("execute_program", {Str("touch"), Str("\"two words.txt\" $(id) ;x"), 1});
    EXPECT_TRUE(fs::exists("two words.txt"));
    EXPECT_TRUE(fs::exists("$(id)"));  // no shell ever sees the text
    EXPECT_TRUE(fs::exists(";x"));
    EXPECT_EQ(ReportedError(), "");

    fs::create_directory("Tools");
    // The script sleeps for a moment so that it is still running while execute_program waits,
    // which leaves time for process_messages to be called at least once.
    WriteFile("Tools/Make.sh", "#!/bin/sh\nsleep 0.2\necho done > \"$1\"\n");
    // Writing the file does not make it executable, so the permission has to be set before the
    // script can be started.
    fs::permissions("Tools/Make.sh", fs::perms::owner_all);
    int polls = 0;
    FileContext().process_messages = [&] { ++polls; };
    Call("execute_program", {Str("tools\\make.sh"), Str("out.txt"), 1});
    // The callback holds a reference to the local polls, so it has to be removed before this test
    // returns.
    FileContext().process_messages = nullptr;
    EXPECT_EQ(ReadFile("out.txt"), "done\n");
    EXPECT_GT(polls, 0);

    Call("execute_program", {Str("no_such_program_here"), Str(""), 0});
    EXPECT_EQ(ReportedError(), "Cannot execute no_such_program_here");
}

TEST_F(FileFunctions, IncludedFilesAreExportedAndDiscardedByName) {
    auto file = std::make_unique<CDataFile>();
    file->file_name = "music.dat";
    file->stored = true;
    file->data = {'m', 'u'};
    // Keeps the bytes in memory after the first export, which the second export to another place
    // depends on.
    file->free_after_export = false;
    // The list takes over ownership; file is null from here on.
    IncludedFiles().push_back(std::move(file));
    fs::create_directory("sub");

    Call("export_include_file", {Str("music.dat")});
    EXPECT_EQ(ReadFile("music.dat"), "mu");
    // The target follows the rules for names on disk, so \"SUB\\\\copy.dat\" lands in the existing
    // folder sub.
    Call("export_include_file_location", {Str("music.dat"), Str("SUB\\copy.dat")});
    EXPECT_EQ(ReadFile("sub/copy.dat"), "mu");
    EXPECT_EQ(ReportedError(), "");

    struct Case { std::function<void()> call; const char* message; };
    // Included files are looked up by their exact name, so MUSIC.DAT is not found although names
    // on disk ignore case. The order of the cases matters: the fourth turns secure mode on and the
    // fifth depends on it, to show that an unknown name is reported before the secure mode
    // refusal. A location is refused in secure mode even when it is a bare name.
    const Case cases[] = {
        {[] { Call("export_include_file", {Str("MUSIC.DAT")}); }, "Trying to export non-existing file."},
        {[] { Call("export_include_file_location", {Str("none"), Str("x")}); }, "Trying to export non-existing file."},
        {[] { Call("discard_include_file", {Str("none")}); }, "Trying to discard non-existing file."},
        {[] { SecureMode() = true; Call("export_include_file_location", {Str("music.dat"), Str("bare.dat")}); },
         "In secure mode you cannot export a file to a location."},
        {[] { Call("export_include_file_location", {Str("none"), Str("x")}); }, "Trying to export non-existing file."},
    };
    for (const Case& c : cases) {
        ClearErrors();
        c.call();
        EXPECT_EQ(ReportedError(), c.message);
    }
    // A drive prefix is a path for the exported name too.
    auto drive = std::make_unique<CDataFile>();
    drive->file_name = "C:x.dat";
    drive->stored = true;
    // With this export kind the file goes to the current folder under its own name, so the name
    // itself has to pass the secure mode check, which is still on here.
    drive->export_kind = kExportCurrentDirectory;
    IncludedFiles().push_back(std::move(drive));
    ClearErrors();
    Call("export_include_file", {Str("C:x.dat")});
    EXPECT_EQ(ReportedError(), "In secure mode you cannot export a data file to C:x.dat");
    EXPECT_FALSE(fs::exists("C:x.dat"));
    SecureMode() = false;
    EXPECT_FALSE(fs::exists("bare.dat"));

    ClearErrors();
    Call("discard_include_file", {Str("music.dat")});
    // Removes the copy exported earlier, since otherwise it would look like the result of the
    // export below. The discarded file is still known by name, which is why that export does not
    // report a non-existing file.
    fs::remove("music.dat");
    Call("export_include_file", {Str("music.dat")});  // nothing left to export, and no message
    EXPECT_FALSE(fs::exists("music.dat"));
    EXPECT_EQ(ReportedError(), "");
}

// ---- INI files -------------------------------------------------------------------------------

TEST_F(FileFunctions, IniValuesWithSpacesSurviveAndMissingOnesGiveTheDefault) {
    Call("ini_open", {Str("game.ini")});
    const std::pair<const char*, const char*> values[] = {
        {"Full Name", "John  Smith"}, {"padded", "  both ends  "}, {"quoted", "\"q\""},
        {"single", "'"}, {"empty", ""}, {"equals", "a=b"},
    };
    for (auto [key, value] : values) Call("ini_write_string", {Str("Player One"), Str(key), Str(value)});
    // Without this the values might come from memory. Reading them after a new open shows that
    // they survive the way into the file and back, quoting included.
    Call("ini_open", {Str("GAME.INI")});  // reopening reads the file again
    for (auto [key, value] : values)
        EXPECT_EQ(Call("ini_read_string", {Str("player one"), Str(key), Str("default")}).text(), value) << key;
    // The default is returned both when the key is missing and when the whole section is.
    EXPECT_EQ(Call("ini_read_string", {Str("Player One"), Str("nokey"), Str("dflt")}).text(), "dflt");
    EXPECT_EQ(Call("ini_read_string", {Str("No Section"), Str("Full Name"), Str("dflt")}).text(), "dflt");
    EXPECT_EQ(Call("ini_read_real", {Str("No Section"), Str("x"), 2.5}).real(), 2.5);
    EXPECT_EQ(Call("ini_key_exists", {Str("No Section"), Str("Full Name")}).real(), 0);
    EXPECT_EQ(Call("ini_key_exists", {Str("PLAYER ONE"), Str("full name")}).real(), 1);
    EXPECT_EQ(Call("ini_section_exists", {Str("Player One")}).real(), 1);
    EXPECT_EQ(Call("ini_section_exists", {Str("No Section")}).real(), 0);
    EXPECT_EQ(ReportedError(), "");
}

// The default of 9 matches none of the expected values, so it would show if it were used by
// mistake. A key that exists but holds no number, like \"abc\", gives 0 and not the default, and
// \"12abc\" gives the digits in front.
TEST_F(FileFunctions, IniRealsReadEitherSeparatorAndWriteBackExactly) {
    WriteFile("n.ini", "[n]\nc=3,75\ne=-1.5E-3\nt=12abc\nw=abc\nbig=1e400\ntiny=-1e-400\nx=.5\n");
    Call("ini_open", {Str("n.ini")});
    struct Case { const char* key; double value; };
    const Case cases[] = {{"c", 3.75}, {"e", -0.0015}, {"t", 12}, {"w", 0}, {"big", HUGE_VAL}, {"tiny", -0.0}, {"x", 0.5}};
    for (const Case& c : cases) EXPECT_EQ(Call("ini_read_real", {Str("n"), Str(c.key), 9}).real(), c.value) << c.key;
    // Compared without tolerance: the text in the file must carry enough digits to give the same
    // double again, which for 1.0 / 3.0 takes up to 17. The six decimals of the text file
    // functions would not do.
    for (double x : {0.1, 1e20, -2.5, 1.0 / 3.0, 5e-300}) {
        Call("ini_write_real", {Str("w"), Str("v"), x});
        EXPECT_EQ(Call("ini_read_real", {Str("w"), Str("v"), 0}).real(), x);
    }
    EXPECT_EQ(Call("ini_read_real", {Str("w"), Str("missing"), 0.1}).real(), 0.1);
}

// Follows one file through several edits and compares it byte for byte. Comments, lines before the
// first section and the blank lines between sections must survive.
TEST_F(FileFunctions, IniEditsKeepTheRestOfTheFile) {
    WriteFile("k.ini", "; comment\r\nloose=1\r\n[Main]\r\nKey = Value \r\n\r\n[Other]\nA=1\n");
    Call("ini_open", {Str("k.ini")});
    // Blanks around the key and the value are not part of them, so \" Value \" reads as \"Value\".
    EXPECT_EQ(Call("ini_read_string", {Str("main"), Str("KEY"), Str("")}).text(), "Value");
    Call("ini_write_string", {Str("MAIN"), Str("key"), Str("New")});
    Call("ini_write_string", {Str("Main"), Str("Added"), Str("2")});
    Call("ini_write_string", {Str("Third"), Str("T"), Str("3")});
    Call("ini_key_delete", {Str("other"), Str("a")});
    // The replaced line takes the key as the caller spelled it, while the header keeps [Main]. A
    // new key goes after the last one of its section, before the blank line, and a new section
    // goes to the end after a blank line. The lines that ended in LF are written back with CR LF.
    EXPECT_EQ(ReadFile("k.ini"),
              "; comment\r\nloose=1\r\n[Main]\r\nkey=New\r\nAdded=2\r\n\r\n[Other]\r\n\r\n[Third]\r\nT=3\r\n");
    // Deletes the header, its keys and the blank line that followed them, so [Other] moves up
    // directly below the loose line.
    Call("ini_section_delete", {Str("MAIN")});
    EXPECT_EQ(Call("ini_section_exists", {Str("Main")}).real(), 0);
    EXPECT_EQ(ReadFile("k.ini"), "; comment\r\nloose=1\r\n[Other]\r\n\r\n[Third]\r\nT=3\r\n");
}

// Section, key and value are cut at the first line break, because the rest would be read as lines
// of its own the next time. The value keeps \"a\", the section becomes \"s\" and the key \"k2\".
TEST_F(FileFunctions, IniLineBreaksCannotAddSectionsOrKeys) {
    Call("ini_open", {Str("b.ini")});
    Call("ini_write_string", {Str("s"), Str("k"), Str("a\r\n[evil]\r\nx=1")});
    Call("ini_write_string", {Str("s\n[t]"), Str("k2\nx"), Str("v")});
    // Opening again makes the checks see what the file really holds, which is where an extra
    // section would appear.
    Call("ini_open", {Str("b.ini")});
    EXPECT_EQ(Call("ini_read_string", {Str("s"), Str("k"), Str("")}).text(), "a");
    EXPECT_EQ(Call("ini_read_string", {Str("s"), Str("k2"), Str("")}).text(), "v");
    EXPECT_EQ(Call("ini_section_exists", {Str("evil")}).real(), 0);
    EXPECT_EQ(Call("ini_section_exists", {Str("t")}).real(), 0);
}

// Reading, writing and deleting each have their own message for a missing open. An INI name with a
// slash, backslash or drive prefix is refused even without secure mode, and that failed ini_open
// leaves no file open.
TEST_F(FileFunctions, IniWithoutAnOpenFileOrWithAFolderReportsItsMessage) {
    struct Case { std::function<RValue()> call; const char* message; };
    const Case cases[] = {
        {[] { return Call("ini_read_string", {Str("s"), Str("k"), Str("d")}); }, "Trying to read from undefined INI file"},
        {[] { return Call("ini_read_real", {Str("s"), Str("k"), 1}); }, "Trying to read from undefined INI file"},
        {[] { return Call("ini_key_exists", {Str("s"), Str("k")}); }, "Trying to read from undefined INI file"},
        {[] { return Call("ini_section_exists", {Str("s")}); }, "Trying to read from undefined INI file"},
        {[] { return Call("ini_write_string", {Str("s"), Str("k"), Str("v")}); }, "Trying to write to undefined INI file"},
        {[] { return Call("ini_write_real", {Str("s"), Str("k"), 1}); }, "Trying to write to undefined INI file"},
        {[] { return Call("ini_key_delete", {Str("s"), Str("k")}); }, "Trying to change undefined INI file"},
        {[] { return Call("ini_section_delete", {Str("s")}); }, "Trying to change undefined INI file"},
        {[] { return Call("ini_open", {Str("sub/x.ini")}); }, "INI files must be located in the same directory as the program"},
        {[] { return Call("ini_open", {Str("sub\\x.ini")}); }, "INI files must be located in the same directory as the program"},
        {[] { return Call("ini_open", {Str("c:x.ini")}); }, "INI files must be located in the same directory as the program"},
    };
    for (const Case& c : cases) {
        ClearErrors();
        RValue result = c.call();
        EXPECT_EQ(ReportedError(), c.message);
        // Without an open file the result is the real 0 and not the default that was passed in.
        EXPECT_TRUE(result.isReal() && result.real() == 0) << c.message;
    }
    Call("ini_open", {Str("x.ini")});
    Call("ini_close");
    ClearErrors();
    Call("ini_read_string", {Str("s"), Str("k"), Str("d")});
    EXPECT_EQ(ReportedError(), "Trying to read from undefined INI file");
}

// ---- Registry --------------------------------------------------------------------------------

TEST_F(FileFunctions, RegistryValuesSurviveARestart) {
    Runner().game_id = 42;
    Call("registry_write_string", {Str("name"), Str("Ann")});
    Call("registry_write_real", {Str("score"), 12.5});
    platform::CloseUserRegistry();
    EXPECT_TRUE(fs::exists(folder_ / "data/quillon/registry.db"));
    EXPECT_EQ(Call("registry_read_string", {Str("NAME")}).text(), "Ann");
    EXPECT_EQ(Call("registry_read_real", {Str("score")}).real(), 12.5);
    EXPECT_EQ(Call("registry_exists", {Str("score")}).real(), 1);
    // The same value can be reached by its full key, which shows where the short functions store
    // it: below Software\\Quillon, under the game_id.
    EXPECT_EQ(Call("registry_read_string_ext", {Str("\\Software\\Quillon\\42"), Str("name")}).text(), "Ann");

    // Values keep their type and are not converted. Reading one as the other type gives 0 or an
    // empty string, the same as for a value that is absent.
    EXPECT_EQ(Call("registry_read_real", {Str("name")}).real(), 0);  // a string is no real
    EXPECT_EQ(Call("registry_read_string", {Str("score")}).text(), "");
    EXPECT_EQ(Call("registry_read_string", {Str("absent")}).text(), "");
    EXPECT_EQ(Call("registry_exists", {Str("absent")}).real(), 0);
    Runner().game_id = 43;  // another game has a key of its own
    EXPECT_EQ(Call("registry_exists", {Str("name")}).real(), 0);
}

// The root chosen by registry_set_root stays in force for the later _ext calls. An unknown number
// such as 7 means the same as 0: the real written under 7 is read back under 0, and the string
// under root 1 stays untouched.
TEST_F(FileFunctions, RegistryRootsAreSeparateAndUnknownRootsMeanTheCurrentUser) {
    Call("registry_set_root", {1});
    Call("registry_write_string_ext", {Str("Software\\Test"), Str("v"), Str("machine")});
    Call("registry_set_root", {7});
    Call("registry_write_real_ext", {Str("Software\\Test"), Str("v"), 3});
    EXPECT_EQ(Call("registry_read_real_ext", {Str("Software\\Test"), Str("v")}).real(), 3);
    Call("registry_set_root", {0});
    // Backslashes at the start and end of a key are ignored, and so is the case of the value name.
    EXPECT_EQ(Call("registry_read_real_ext", {Str("\\Software\\Test\\"), Str("V")}).real(), 3);
    Call("registry_set_root", {1});
    EXPECT_EQ(Call("registry_read_string_ext", {Str("Software\\Test"), Str("v")}).text(), "machine");
    Call("registry_set_root", {3});
    // Root 3 is a known root of its own, so it does not fall back to the current user, where this
    // value does exist.
    EXPECT_EQ(Call("registry_exists_ext", {Str("Software\\Test"), Str("v")}).real(), 0);
}

TEST_F(FileFunctions, SecureModePreference) {
    using platform::RegistryRoot;
    constexpr const char* kKey = "\\Software\\Quillon\\Version 8\\Preferences";
    struct Case { std::vector<std::pair<const char*, platform::RegistryValue>> values; bool secure; };
    // The preference is on when Warning is 1, unless QuillonRunning is present and 0.
    // QuillonRunning alone is not enough.
    const Case cases[] = {
        {{}, false},
        {{{"Warning", 1.0}}, true},
        {{{"Warning", 0.0}}, false},
        {{{"Warning", 1.0}, {"QuillonRunning", 0.0}}, false},
        {{{"Warning", 1.0}, {"QuillonRunning", 1.0}}, true},
        {{{"QuillonRunning", 1.0}}, false},
        {{{"Warning", std::string("1")}}, false},  // only a boolean counts
    };
    int round = 0;
    for (const Case& c : cases) {
        // A new data folder for each round keeps the values of earlier rounds out. The registry
        // has to be closed after the change, so that the next use opens it in the new folder.
        platform::SetEnvironment("XDG_DATA_HOME", (folder_ / "prefs" / std::to_string(++round)).string());
        platform::CloseUserRegistry();
        for (const auto& [name, value] : c.values)
            platform::UserRegistry()->WriteValue(RegistryRoot::kCurrentUser, kKey, name, value);
        // Closes it again so that ReadSecureModePreference finds the values in the stored registry
        // and not in one left open.
        platform::CloseUserRegistry();
        EXPECT_EQ(ReadSecureModePreference(), c.secure) << round;
    }
}

// ---- Failed writes ---------------------------------------------------------------------------

TEST_F(FileFunctions, AFailedWriteLeavesTheOldFileIntact) {
    const std::string old_ini = "[s]\r\nk=old\r\n";
    WriteFile("keep.ini", old_ini);
    WriteFile("big.txt", std::string(4096, 'b'));
    WriteFile("target.txt", "target");
    Call("ini_open", {Str("keep.ini")});
    {
        // The limit holds until the end of this block. Both writes exceed 1024 bytes, with a value
        // of 2000 and a file of 4096, so they fail; big.txt had to be written before.
        FileSizeLimit limit(1024);
        Call("ini_write_string", {Str("s"), Str("k"), Str(std::string(2000, 'n'))});
        Call("file_copy", {Str("big.txt"), Str("target.txt")});
    }
    EXPECT_EQ(ReadFile("keep.ini"), old_ini);
    // The open INI also answers with the old value, so what a script reads still agrees with the
    // file after the failed save.
    EXPECT_EQ(Call("ini_read_string", {Str("s"), Str("k"), Str("")}).text(), "old");
    EXPECT_EQ(ReadFile("target.txt"), "target");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.txt", "keep.ini", "target.txt"}));  // no leftovers
}

}  // namespace
}  // namespace quillon::test
