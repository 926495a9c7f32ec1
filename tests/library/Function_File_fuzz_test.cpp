// Random inputs for the functions that read text: they must stay within the text they
// read (the sanitizer build checks every access) and keep their documented invariants.
#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "library/Builtin_Test_Util.h"

namespace quillon::test {
namespace {

using TextFuzz = BuiltinTest;

// Bytes that matter to the readers, and some that do not.
std::string RandomText(std::mt19937& rng, size_t size) {
    static const std::string alphabet = std::string("\r\n\t -.,0123456789eEab;=[]\"' ") +
                                        std::string("\0\xff\x80\x1a", 4);
    std::string text(size, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    return text;
}

size_t RandomSize(std::mt19937& rng) {
    // Mostly short texts, sometimes lines longer than any stdio buffer.
    return rng() % 8 == 0 ? 20000 + rng() % 50000 : rng() % 300;
}

// The lines of a text whose lines end with CR LF, LF or CR.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The text-reading functions of a numbered file or of the single file.
struct Reader {
    std::function<void(const char*)> open;
    std::function<RValue(const char*)> call;  // "read_string", "read_real", "readln", "eof", "eoln"
};

Reader SlotReader() {
    auto slot = std::make_shared<double>(-1);
    return {[slot](const char* name) {
                if (*slot > 0) Call("file_text_close", {*slot});
                *slot = Call("file_text_open_read", {Str(name)}).real();
            },
            [slot](const char* op) { return Call(std::string("file_text_") + op, {*slot}); }};
}

Reader SingleReader() {
    return {[](const char* name) { Call("file_open_read", {Str(name)}); },
            [](const char* op) { return Call(std::string("file_") + op); }};
}

TEST_F(TextFuzz, ReadingRandomTextsGivesItsLinesAndAlwaysEnds) {
    std::mt19937 rng(20240611);
    for (const Reader& reader : {SlotReader(), SingleReader()}) {
        for (int round = 0; round < 150; ++round) {
            std::string text = RandomText(rng, RandomSize(rng));
            WriteFile("fuzz.txt", text);

            reader.open("fuzz.txt");
            std::vector<std::string> lines;
            while (reader.call("eof").real() == 0) {
                lines.push_back(reader.call("read_string").textCopy());
                reader.call("readln");
            }
            ASSERT_EQ(lines, Lines(text)) << "round " << round;

            // Any mix of reads, with a readln after each, reaches the end within the lines.
            reader.open("fuzz.txt");
            for (size_t line = 0; line <= lines.size(); ++line) {
                for (unsigned reads = rng() % 4; reads > 0; --reads) {
                    if (rng() % 2 == 0) {
                        RValue s = reader.call("read_string");
                        ASSERT_EQ(s.text().find_first_of("\r\n"), std::string_view::npos);
                    } else {
                        ASSERT_FALSE(std::isnan(reader.call("read_real").real()));
                    }
                    if (reader.call("eoln").real() == 0) {
                        ASSERT_EQ(reader.call("eof").real(), 0);
                    }
                }
                reader.call("readln");
            }
            ASSERT_EQ(reader.call("eof").real(), 1) << "round " << round;
            ASSERT_EQ(ReportedError(), "");
        }
    }
}

TEST_F(TextFuzz, IniWritesReadBackWhateverTheFileHeldBefore) {
    std::mt19937 rng(7);
    for (int round = 0; round < 150; ++round) {
        WriteFile("fuzz.ini", RandomText(rng, RandomSize(rng)));
        Call("ini_open", {Str("fuzz.ini")});
        // Reading garbage is harmless.
        for (int i = 0; i < 5; ++i) {
            std::string section = RandomText(rng, rng() % 5), key = RandomText(rng, rng() % 5);
            Call("ini_read_string", {Str(section), Str(key), Str("d")});
            EXPECT_FALSE(std::isnan(Call("ini_read_real", {Str(section), Str(key), 1}).real()));
            Call("ini_key_exists", {Str(section), Str(key)});
        }
        std::string value = RandomText(rng, rng() % 40);
        std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
        std::string section = "sec", key = "key";
        section += std::to_string(rng() % 3);
        key += std::to_string(rng() % 3);
        Call("ini_write_string", {Str(section), Str(key), Str(value)});
        ASSERT_EQ(Call("ini_read_string", {Str(section), Str(key), Str("d")}).text(), value) << round;
        Call("ini_open", {Str("fuzz.ini")});
        ASSERT_EQ(Call("ini_read_string", {Str(section), Str(key), Str("d")}).text(), value) << round;
        ASSERT_EQ(ReportedError(), "");
    }
}

}  // namespace
}  // namespace quillon::test
