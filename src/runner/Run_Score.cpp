/*
 * Keeps a game's high scores in the user's registry as encoded text and shows them in a form.
 * ShowScores loads the table, inserts the candidate with an empty name, lets the player type one
 * and saves the table again; AddScore does the same without a form. Encoding and decoding share
 * Offset and kAlphabet, so a change to either makes stored entries decode differently.
 */
#include "runner/Run_Score.h"

#include "platform/Message_Box.h"
#include "platform/Platform_Registry.h"
#include "runner/Option_Main.h"
#include "graphics/Graphics_Canvas.h"

namespace quillon {

namespace {

// A letter's index is the value of four bits, so the 16 letters have to stay distinct and in this
// order.
constexpr std::string_view kAlphabet = "QWERTYUIOPLKJHGF";
constexpr int kScoreDigits = 16;

// Only the low byte of the sum is kept: position 2 in game 1 gives 74 + 11 + 0 + 101 = 186.
uint8_t Offset(size_t position, int32_t gameId) {
    return uint8_t(position * 37 + uint32_t(gameId) * 11 + (uint32_t(gameId) >> 8) + 101);
}

std::string ScoreKey() { return "\\Software\\Quillon\\Scores\\" + std::to_string(Runner().game_id); }

}  // namespace

RScoreSettings& ScoreSettings() {
    static RScoreSettings settings;
    return settings;
}

std::string EncodeScoreEntry(const RScoreEntry& entry, int32_t gameId) {
    std::string bytes;
    // Going through uint32_t keeps a negative score's bits and leaves the upper bytes zero. Score
    // 300 becomes 44, 1 and fourteen zeros, lowest byte first; in game 1 the first byte is 44 +
    // 112 = 156, written as the letters at 9 and 12, "PJ".
    uint64_t score = uint32_t(entry.score);
    for (int i = 0; i < kScoreDigits; ++i, score >>= 8) bytes += char(score & 255);
    bytes += entry.name;
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(uint8_t(bytes[i]) + Offset(i, gameId));
        text += kAlphabet[b >> 4];
        text += kAlphabet[b & 15];
    }
    return text;
}

bool DecodeScoreEntry(std::string_view text, int32_t gameId, RScoreEntry& entry) {
    // The shortest valid text is 32 letters, a score with an empty name. `entry` is written only
    // after every letter has decoded.
    if (text.size() % 2 != 0 || text.size() < size_t(kScoreDigits) * 2) return false;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const size_t high = kAlphabet.find(text[i]), low = kAlphabet.find(text[i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos) return false;
        bytes += char(uint8_t(high * 16 + low - Offset(i / 2, gameId)));
    }
    uint32_t score = 0;
    // Only the lowest four of the sixteen score bytes count, put together from the highest down.
    for (int i = 3; i >= 0; --i) score = score << 8 | uint8_t(bytes[size_t(i)]);
    entry.score = int32_t(score);
    entry.name = bytes.substr(kScoreDigits);
    return true;
}

RScoreTable LoadScoreTable() {
    RScoreTable table;
    platform::RegistryStore* store = platform::UserRegistry();
    if (!store) return table;
    for (int32_t r = 0; r < kHighscoreRanks; ++r) {
        const auto value = store->ReadValue(platform::RegistryRoot::kCurrentUser, ScoreKey(),
                                            "Rank" + std::to_string(r + 1));
        const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
        RScoreEntry entry;
        // A rank whose value is absent, not a string or not decodable keeps its default entry.
        if (text && DecodeScoreEntry(*text, Runner().game_id, entry)) table[size_t(r)] = entry;
    }
    return table;
}

bool SaveScoreTable(const RScoreTable& table) {
    platform::RegistryStore* store = platform::UserRegistry();
    if (!store) return false;
    bool written = true;
    for (int32_t r = 0; r < kHighscoreRanks; ++r) {
        // `&=` does not short-circuit, so the remaining ranks are still written after one fails.
        written &= store->WriteValue(platform::RegistryRoot::kCurrentUser, ScoreKey(), "Rank" + std::to_string(r + 1),
                                     EncodeScoreEntry(table[size_t(r)], Runner().game_id));
    }
    return written;
}

// Expects the table sorted from the highest score down. An equal score keeps its place ahead of
// the new one: 70 put into 90, 70, 70, 50 gets index 3. The lower entries move from the bottom up,
// so none is overwritten before it is copied, and the last one drops out.
int32_t InsertScore(RScoreTable& table, const std::string& name, int32_t score) {
    for (int32_t r = 0; r < kHighscoreRanks; ++r) {
        if (table[size_t(r)].score >= score) continue;
        for (int32_t k = kHighscoreRanks - 1; k > r; --k) table[size_t(k)] = table[size_t(k - 1)];
        table[size_t(r)] = {name, score};
        return r;
    }
    return -1;
}

// Overwrites the ranks with default entries instead of deleting the values.
void ClearScores() { SaveScoreTable(RScoreTable{}); }

void AddScore(const std::string& name, int32_t score) {
    RScoreTable table = LoadScoreTable();
    if (InsertScore(table, name, score) >= 0) SaveScoreTable(table);
}

std::string ScoreTableText(const RScoreTable& table) {
    const RScoreSettings& settings = ScoreSettings();
    std::string text = settings.caption + "\n";
    for (int32_t r = 0; r < kHighscoreRanks; ++r) {
        const RScoreEntry& e = table[size_t(r)];
        text += std::to_string(r + 1) + ". " + (e.name == "<nobody>" ? settings.nobody : e.name) + "  " +
                std::to_string(e.score) + "\n";
    }
    return text + settings.escape;
}

TScoreForm::TScoreForm(const RScoreTable& table, int32_t newRank, const TBitmap32* background)
    : table_(table), new_rank_(newRank), background_(background) {}

bool TScoreForm::Handle(const platform::InputEvent& event) {
    using Kind = platform::InputEvent::Kind;
    // The close request, Escape and Enter give the same result, so ShowScores stores the typed
    // name whichever of them ended the form.
    if (event.kind == Kind::Close || (event.kind == Kind::KeyDown && (event.a == 27 || event.a == 13))) return false;
    if (new_rank_ < 0) return true;
    if (event.kind == Kind::KeyDown && event.a == 8 && !typed_.empty()) typed_.pop_back();
    if (event.kind == Kind::Char && event.a >= 32) typed_ += char(event.a);
    return true;
}

TBitmap32 TScoreForm::Draw() const {
    const RScoreSettings& settings = ScoreSettings();
    TBitmap32 canvas(kScoreFormWidth, kScoreFormHeight);
    FillRectangle(canvas, 0, 0, canvas.width, canvas.height, settings.background_colour);
    if (background_) DrawPictureStretched(canvas, *background_, 0, 0, canvas.width, canvas.height);
    const RCanvasFont font = MakeCanvasFont(settings.font_name, settings.font_size, settings.font_style,
                                            settings.other_colour);
    for (int32_t r = 0; r < kHighscoreRanks; ++r) {
        const RFormRect row = RowRect(r);
        const RScoreEntry& entry = table_[size_t(r)];
        const bool isNew = r == new_rank_;
        const int64_t colour = isNew ? settings.new_colour : settings.other_colour;
        // The marker "<nobody>" is replaced only for display and stays in the table; the new row
        // shows the typing with a bar as its caret.
        const std::string name = isNew ? typed_ + "|" : entry.name == "<nobody>" ? settings.nobody : entry.name;
        const std::string score = std::to_string(entry.score);
        DrawCanvasLine(canvas, font, row.left, row.top, std::to_string(r + 1) + ".", colour);
        DrawCanvasLine(canvas, font, row.left + 40, row.top, name, colour);
        DrawCanvasLine(canvas, font, row.left + row.width - LineWidth(font.Text(), score), row.top, score, colour);
    }
    const int32_t hintWidth = LineWidth(font.Text(), settings.escape);
    DrawCanvasLine(canvas, font, (canvas.width - hintWidth) / 2, canvas.height - 36, settings.escape);
    return canvas;
}

RFormRect TScoreForm::RowRect(int32_t rank) {
    constexpr int32_t kTop = 28, kRow = 31;
    // Rank index 3 starts at 28 + 3 * 31 = 121, and the row leaves 24 pixels free on both sides.
    return {24, kTop + rank * kRow, kScoreFormWidth - 48, kRow};
}

platform::FormSpec TScoreForm::Spec() const {
    const RScoreSettings& settings = ScoreSettings();
    return {.caption = settings.caption, .border = settings.border, .stay_on_top = true, .x = -1, .y = -1,
            .width = kScoreFormWidth, .height = kScoreFormHeight, .opacity = 255, .transparent_colour = std::nullopt};
}

void ShowScores(int32_t candidate, const TBitmap32* background) {
    RScoreTable table = LoadScoreTable();
    const int32_t rank = InsertScore(table, "", candidate);
    TScoreForm form(table, rank, background);
    if (ShowForm(form)) {
        if (rank >= 0) {
            table[size_t(rank)].name = form.Typed();
            SaveScoreTable(table);
        }
        return;
    }
    // Without the form the table goes out as text. A score that did not rank is only shown, while
    // a ranked one is saved even when no name is given, with an empty one.
    const std::string text = ScoreTableText(table);
    if (rank < 0) {
        platform::ShowMessageBox(text);
        return;
    }
    table[size_t(rank)].name = platform::AskString(text, "").value_or("");
    SaveScoreTable(table);
}

}  // namespace quillon
