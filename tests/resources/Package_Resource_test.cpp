// Extension packages, included files and the game information.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "debug/Code_Error.h"
#include "resources/Extension_Main.h"
#include "resources/Resource_Fixture.h"
#include "runner/DataNew_Class.h"
#include "runner/Help_Main.h"
#include "runner/Option_Main.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::LoadMessages;
using testing::StreamOf;

pack::Bytes BytesOf(std::string_view text) { return pack::Bytes(text.begin(), text.end()); }

// A path that cannot be opened reads as an empty string, so a match with non-empty text also shows
// that the file exists.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test an empty directory named after the test and makes it the working directory. The
// export tests rely on this: included files of kinds 2 and 3 turn up here even when the export is
// handed a different temporary folder.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("quillon_res_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that stopped before TearDown would still be here, and a file that
        // already exists changes the result of an export.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The flag is shared by the whole process, so a test that sets it would otherwise change
        // the tests after it.
        SecureMode() = false;
        // Leave the directory before deleting it: some platforms refuse to remove the working
        // directory, and on others the next SetUp would have no valid current path to save.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_, previous_;
};

// One package with a binary library, a script file and a file that has neither functions nor
// contents. It must return the same values on each call, since the first test builds a second copy
// to compare the loaded bytes with.
pack::ExtensionPackageRecord SamplePackage() {
    pack::ExtensionPackageRecord package;
    package.name = "Effects";
    package.folder_name = "fx";
    package.seed = 987654321;

    pack::ExtensionFileRecord library;
    library.file_name = "fx.so";
    library.kind = 1;
    library.init_function = "fx_init";
    pack::ExtensionFunctionRecord call;
    call.name = "  fx_call ";
    call.external_name = "";  // becomes the trimmed name
    call.call_convention = 12;
    call.id = 7;
    call.argument_count = 5;
    // The mix of 1 and 2 is deliberate. With five arguments the loaded function has 2 in each
    // place, which could not be told from a plain copy if the record held only 2.
    call.argument_types = {1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    call.result_type = 1;
    library.functions = {call};
    library.constants = {{700, "FX_MAX", "16"}};
    // Every byte value, so that the permutation is checked over its whole range.
    for (int i = 0; i < 512; ++i) library.contents.push_back(uint8_t(i * 7));

    pack::ExtensionFileRecord script;
    script.file_name = "fx.gml";
    script.kind = 2;
    pack::ExtensionFunctionRecord a, b;
    a.name = "fx_a";
    a.external_name = " part_a ";
    a.id = 3;
    a.argument_count = 2;
    b.name = "fx_b";
    b.external_name = "part_b";
    b.id = 4;
    script.functions = {a, b};
    // The line ends are mixed on purpose. The text before the first #define belongs to no
    // function, part_a gets its two lines joined by \r\n although the second one ends in a bare
    // \r, and part_b has only an unfinished line.
    script.contents = BytesOf("ignored\r#define part_a\r\nreturn 1;\r\nreturn 2;\r#define part_b\rlast line lost");

    pack::ExtensionFileRecord nothing;
    nothing.file_name = "readme";
    nothing.kind = 3;
    package.files = {library, script, nothing};
    return package;
}

TEST(ExtensionSection, PackagesFilesFunctionsAndData) {
    pack::ExtensionPackageRecord second;
    second.name = "Second";
    pack::ExtensionFileRecord file;
    file.kind = 4;
    file.file_name = "data.bin";
    file.contents = BytesOf("x");
    // Shares its name with a function of the first package, which has id 7, so the lookup at the
    // end of the test shows which of the two is found.
    pack::ExtensionFunctionRecord same;
    same.name = "fx_call";
    same.id = 9;
    file.functions = {same};
    second.files = {file};

    CStream s = StreamOf(pack::WriteExtensionSection(700, {SamplePackage(), second}));
    ASSERT_TRUE(LoadExtensionSection(s));
    // The reader must stop exactly at the end. A field that is skipped or read twice could leave
    // the values checked below intact but would move this position.
    EXPECT_EQ(s.Position(), s.Size());
    ASSERT_EQ(ExtensionPackages().size(), 2u);
    const CExtensionPackage& p = *ExtensionPackages()[0];
    EXPECT_EQ(p.name, "Effects");
    EXPECT_EQ(p.folder_name, "fx");
    ASSERT_EQ(p.files.size(), 3u);

    const CExtensionFile& lib = p.files[0];
    EXPECT_EQ(lib.file_name, "fx.so");
    EXPECT_EQ(lib.kind, kExtensionLibrary);
    EXPECT_EQ(lib.init_function, "fx_init");
    // The section stores the contents permuted, so equality with a fresh sample proves that the
    // reader undoes what the writer did.
    EXPECT_EQ(lib.data, SamplePackage().files[0].contents);
    ASSERT_EQ(lib.functions.size(), 1u);
    const CExtensionFunction& call = lib.functions[0];
    EXPECT_EQ(call.name, "fx_call");
    EXPECT_EQ(call.external_name, "fx_call");
    EXPECT_EQ(call.call_convention, 12);
    EXPECT_EQ(call.id, 7);
    EXPECT_EQ(call.result_type, 1);
    for (int32_t type : call.argument_types) EXPECT_EQ(type, 2);  // five or more arguments: all real
    ASSERT_EQ(lib.constants.size(), 1u);
    EXPECT_EQ(lib.constants[0].name, "FX_MAX");
    EXPECT_EQ(lib.constants[0].value, "16");

    const CExtensionFile& script = p.files[1];
    EXPECT_EQ(script.functions[0].external_name, "part_a");
    EXPECT_EQ(script.functions[0].argument_types[0], 2);
    EXPECT_EQ(script.functions[0].code, "return 1;\r\nreturn 2;");
    EXPECT_EQ(script.functions[1].code, "");  // its only line has no carriage return
    // Script text lives on only as the code of the functions. The library above and the kind 4
    // file below keep their bytes in data.
    EXPECT_TRUE(script.data.empty());

    EXPECT_EQ(ExtensionPackages()[1]->files[0].data, BytesOf("x"));
    EXPECT_EQ(FindExtensionFunction("fx_call"), 7);  // the earlier package wins
    EXPECT_EQ(FindExtensionFunction("fx_b"), 4);
    EXPECT_EQ(FindExtensionFunction("nope"), -1);
}

// The section version stays at 700 in each case. Only a nested version is changed, in turn that of
// the package, a function and a constant, to show that each level is checked by itself.
TEST(ExtensionSection, BadVersionsShowTheMessageAndFail) {
    using Damage = void (*)(pack::ExtensionPackageRecord&);
    // Lambdas without captures convert to plain function pointers, which lets them share one
    // array.
    const Damage damages[] = {
        [](pack::ExtensionPackageRecord& p) { p.version = 701; },
        [](pack::ExtensionPackageRecord& p) { p.files[0].functions[0].version = 701; },
        [](pack::ExtensionPackageRecord& p) { p.files[0].constants[0].version = 701; },
    };
    for (Damage damage : damages) {
        // Start from a fresh sample on each pass, or the damage of the earlier passes would pile
        // up and hide which version was refused.
        pack::ExtensionPackageRecord package = SamplePackage();
        damage(package);
        CStream s = StreamOf(pack::WriteExtensionSection(700, {package}));
        // Must exist before the load, because its constructor installs the sink and clears the old
        // messages. The comparison below therefore demands exactly one message per load.
        LoadMessages messages;
        EXPECT_FALSE(LoadExtensionSection(s));
        EXPECT_EQ(messages.messages(), std::vector<std::string>{"Error in loading extension packages."});
    }
    // A file record of another version only leaves that file empty.
    pack::ExtensionPackageRecord package = SamplePackage();
    package.files[2].version = 600;
    package.files[2].kind = 4;
    CStream s = StreamOf(pack::WriteExtensionSection(700, {package}));
    ASSERT_TRUE(LoadExtensionSection(s));
    // The name was "readme" in the record, so an empty one shows that the file's fields were not
    // taken over while the load as a whole succeeded.
    EXPECT_EQ(ExtensionPackages()[0]->files[2].file_name, "");
}

TEST_F(ScratchDirectory, ExtensionFilesAreWrittenInsideTheirFolderOnly) {
    pack::ExtensionPackageRecord package = SamplePackage();
    CStream s = StreamOf(pack::WriteExtensionSection(700, {package}));
    ASSERT_TRUE(LoadExtensionSection(s));
    ASSERT_TRUE(ExtensionPackages()[0]->ExportFiles(dir_));
    // The 512 bytes are the loop count in SamplePackage, so the whole library was written.
    EXPECT_EQ(FileText(dir_ / "fx" / "fx.so").size(), 512u);
    // Script files are not written out, and leaving one out does not make ExportFiles return
    // false.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fx" / "fx.gml"));

    // Changes the loaded package in place. Seen from the folder fx, this name would land directly
    // in dir_, which is where the check below looks.
    ExtensionPackages()[0]->files[0].file_name = "../escape.so";
    EXPECT_FALSE(ExtensionPackages()[0]->ExportFiles(dir_));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.so"));
    ExtensionPackages()[0]->folder_name = "..";
    // Back to a harmless file name, so that the folder name is the only reason left to refuse.
    // From dir_/sub, the folder ".." would lead to dir_/fx.so.
    ExtensionPackages()[0]->files[0].file_name = "fx.so";
    EXPECT_FALSE(ExtensionPackages()[0]->ExportFiles(dir_ / "sub"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fx.so"));
}

pack::IncludedFileRecord Included(std::string name, int32_t kind, std::string contents) {
    pack::IncludedFileRecord f;
    f.file_name = std::move(name);
    // Reads f.file_name and not name, which has been moved from by now.
    f.source_path = "C:\\work\\" + f.file_name;
    f.size = int32_t(contents.size());
    f.data = BytesOf(contents);
    f.export_kind = kind;
    return f;
}

// ASSERT_TRUE needs a function that returns void, and it leaves only this helper. After a failed
// load the calling test still goes on.
void LoadIncluded(const std::vector<pack::IncludedFileRecord>& files) {
    CStream s = StreamOf(pack::WriteIncludedFileSection(800, files));
    ASSERT_TRUE(LoadIncludedFileSection(s));
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(IncludedFiles, RecordsRoundTrip) {
    // The three flags below are set against the behaviour that a plain Included record shows in
    // the export tests: no overwriting, freed after export and removed at the end.
    pack::IncludedFileRecord a = Included("a.txt", 3, "hello");
    a.folder = "out\\data";
    a.overwrite = true;
    a.free_after_export = false;
    a.remove_at_end = false;
    // An entry without stored data still takes up an index, so b.txt is found at 1.
    pack::IncludedFileRecord notStored = Included("b.txt", 1, "");
    notStored.stored = false;
    LoadIncluded({a, notStored});
    ASSERT_EQ(IncludedFiles().size(), 2u);
    const CDataFile& f = *GetIncludedFile(0);
    EXPECT_EQ(f.file_name, "a.txt");
    EXPECT_EQ(f.source_path, "C:\\work\\a.txt");
    EXPECT_TRUE(f.stored);
    EXPECT_EQ(f.size, 5);
    EXPECT_EQ(f.data, BytesOf("hello"));
    EXPECT_EQ(f.export_kind, kExportFolder);
    EXPECT_EQ(f.folder, "out\\data");
    EXPECT_TRUE(f.overwrite);
    EXPECT_FALSE(f.free_after_export);
    EXPECT_FALSE(f.remove_at_end);
    EXPECT_FALSE(GetIncludedFile(1)->stored);
    EXPECT_EQ(FindIncludedFile("b.txt"), 1);
    // The lookup is case-sensitive.
    EXPECT_EQ(FindIncludedFile("B.txt"), -1);
    // Two files are loaded, so 2 is the first index past the end and gives null instead of an
    // entry.
    EXPECT_EQ(GetIncludedFile(2), nullptr);

    // Here one record with a wrong version fails the whole section, unlike a file record in an
    // extension package.
    a.version = 801;
    CStream s = StreamOf(pack::WriteIncludedFileSection(800, {a}));
    EXPECT_FALSE(LoadIncludedFileSection(s));
}

TEST_F(ScratchDirectory, ExportKindsAndRemoval) {
    // Kept apart from the working directory, so that kind 1, which goes to the folder passed in,
    // can be told from kind 2, which goes to the working directory.
    const std::filesystem::path temp = dir_ / "tmp";
    std::filesystem::create_directories(temp);
    pack::IncludedFileRecord folder = Included("c.txt", 3, "three");
    // The backslash separates two folders, deep and er. Neither is created here, so the export has
    // to make both.
    folder.folder = "deep\\er";
    LoadIncluded({Included("a.txt", 1, "one"), Included("b.txt", 2, "two"), folder, Included("n.txt", 0, "none")});
    // The result is true although n.txt, of kind 0, is not written at all.
    EXPECT_TRUE(ExportAllIncludedFiles(temp));
    EXPECT_EQ(FileText(temp / "a.txt"), "one");
    EXPECT_EQ(FileText(dir_ / "b.txt"), "two");
    EXPECT_EQ(FileText(dir_ / "deep" / "er" / "c.txt"), "three");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "n.txt"));
    // Freed after export: a second export writes nothing.
    EXPECT_FALSE(GetIncludedFile(0)->stored);
    // Take the first copy away, or the refusal below could come from the existing file and not
    // from the freed contents.
    std::filesystem::remove(temp / "a.txt");
    EXPECT_FALSE(ExportIncludedFile(*GetIncludedFile(0), temp));
    EXPECT_FALSE(std::filesystem::exists(temp / "a.txt"));

    // a.txt was already deleted above, and the result is still true.
    EXPECT_TRUE(RemoveAllIncludedFiles(temp));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "b.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "deep" / "er" / "c.txt"));
}

TEST_F(ScratchDirectory, ExistingFilesAndOverwrite) {
    std::ofstream(dir_ / "keep.txt") << "old";
    std::ofstream(dir_ / "over.txt") << "old";
    pack::IncludedFileRecord over = Included("over.txt", 2, "new");
    over.overwrite = true;
    LoadIncluded({Included("keep.txt", 2, "new"), over});
    // The file exists and the record does not ask for overwriting, so the export fails and the old
    // text stays.
    EXPECT_FALSE(ExportIncludedFile(*GetIncludedFile(0), dir_));
    EXPECT_EQ(FileText(dir_ / "keep.txt"), "old");
    EXPECT_FALSE(GetIncludedFile(0)->stored);  // dropped all the same
    EXPECT_TRUE(ExportIncludedFile(*GetIncludedFile(1), dir_));
    EXPECT_EQ(FileText(dir_ / "over.txt"), "new");
}

TEST_F(ScratchDirectory, SecureModeRefusesFolders) {
    // Three cases: a folder part in the name, a folder asked for by kind 3, and a bare name in the
    // working directory. Only the last may be exported in secure mode.
    LoadIncluded({Included("sub/x.txt", 2, "x"), Included("y.txt", 3, "y"), Included("z.txt", 2, "z")});
    // With the folder present, a missing directory cannot be what stops the export of sub/x.txt.
    std::filesystem::create_directories(dir_ / "sub");
    SecureMode() = true;
    EXPECT_FALSE(ExportIncludedFile(*GetIncludedFile(0), dir_));
    EXPECT_EQ(Errors().error_last, RuntimeErrorHeader(false) + "In secure mode you cannot export a data file to sub/x.txt");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sub" / "x.txt"));
    EXPECT_FALSE(ExportIncludedFile(*GetIncludedFile(1), dir_));
    EXPECT_EQ(Errors().error_last, RuntimeErrorHeader(false) + "In secure mode you cannot export a data file to an indicated directory.");
    EXPECT_TRUE(ExportIncludedFile(*GetIncludedFile(2), dir_));
    EXPECT_EQ(FileText(dir_ / "z.txt"), "z");

    // A file with a folder part that exists is still not removed in secure mode.
    std::ofstream(dir_ / "sub" / "x.txt") << "x";
    EXPECT_FALSE(RemoveIncludedFile(*GetIncludedFile(0), dir_));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "sub" / "x.txt"));
    // z.txt was exported in secure mode above, and a bare name may also be removed in that mode.
    EXPECT_TRUE(RemoveIncludedFile(*GetIncludedFile(2), dir_));
}

TEST(GameInformation, SettingsAndText) {
    pack::GameInformationRecord info;
    // The numbers all differ, so two fields read in the wrong order would show up.
    info.background_colour = 0x123456;
    info.show_in_game_window = true;
    info.caption = "Help";
    info.left = 10;
    info.top = 20;
    info.width = 300;
    info.height = 200;
    info.show_border = false;
    info.sizeable = false;
    info.stay_on_top = true;
    info.pause_game = false;
    info.text = "{\\rtf1 Hello}";
    CStream s = StreamOf(pack::WriteGameInformation(info));
    ASSERT_TRUE(LoadGameInformation(s));
    EXPECT_EQ(s.Position(), s.Size());
    const RGameInformation& g = GameInformation();
    EXPECT_EQ(g.background_colour, 0x123456);
    EXPECT_TRUE(g.show_in_game_window);
    EXPECT_EQ(g.caption, "Help");
    EXPECT_EQ(g.left, 10);
    EXPECT_EQ(g.top, 20);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 200);
    EXPECT_FALSE(g.show_border);
    EXPECT_FALSE(g.sizeable);
    EXPECT_TRUE(g.stay_on_top);
    EXPECT_FALSE(g.pause_game);
    EXPECT_EQ(g.text, "{\\rtf1 Hello}");

    info.version = 700;
    CStream t = StreamOf(pack::WriteGameInformation(info));
    EXPECT_FALSE(LoadGameInformation(t));
    // The earlier load left its text in the shared record. An empty text here means that a refused
    // load does not leave the old information standing.
    EXPECT_EQ(GameInformation().text, "");
}

}  // namespace
}  // namespace quillon
