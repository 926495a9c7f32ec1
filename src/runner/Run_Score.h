// The high-score table: the ten best scores of the game with their players' names,
// kept per game in the user's registry store, the settings of its window, inserting a
// score and showing the table with name entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Form.h"
#include "runner/Support_Message.h"

namespace quillon {

inline constexpr int32_t kHighscoreRanks = 10;

struct RScoreEntry {
    std::string name = "<nobody>";
    int32_t score = 0;
    bool operator==(const RScoreEntry&) const = default;
};
using RScoreTable = std::array<RScoreEntry, kHighscoreRanks>;

// The settings of the high-score window, as the game last set them.
struct RScoreSettings {
    int32_t background = -1;  // a background resource, -1 none
    int64_t background_colour = 0xF0FBFF;
    int64_t new_colour = 255, other_colour = 0;
    std::string font_name = "Times New Roman";
    int32_t font_size = 12;
    int32_t font_style = 0;  // bold 1, italic 2, underline 4, strikeout 8
    bool border = true;
    std::string caption = "Top Ten Players";
    std::string nobody = "<nobody>";
    std::string escape = "press <Escape> to close";
};
RScoreSettings& ScoreSettings();

// An entry as stored: the score's 16 base-256 digits, least significant first, then the
// name's characters, each offset by its position and the game id, each byte as two
// letters. Decoding gives none for a value that is not such a text.
std::string EncodeScoreEntry(const RScoreEntry& entry, int32_t gameId);
bool DecodeScoreEntry(std::string_view text, int32_t gameId, RScoreEntry& entry);

// The table of the running game; an absent or damaged rank reads as ("<nobody>", 0).
RScoreTable LoadScoreTable();
// False when the store refused the write.
bool SaveScoreTable(const RScoreTable& table);

// The rank (0 ... 9) a new score takes, the entries below moving down (a score equal to a
// stored one goes below it); -1 when it does not enter the table.
int32_t InsertScore(RScoreTable& table, const std::string& name, int32_t score);

void ClearScores();
void AddScore(const std::string& name, int32_t score);
// One showing of the high-score window (360 x 400): the table with the new entry (rank
// 0 ... 9, -1 none) whose name the player types, in the settings' colours and font, on
// the background picture when there is one.
inline constexpr int32_t kScoreFormWidth = 360, kScoreFormHeight = 400;
class TScoreForm {
public:
    TScoreForm(const RScoreTable& table, int32_t newRank, const TBitmap32* background);
    // False once the window has closed (Escape, Enter or its close button).
    bool Handle(const platform::InputEvent& event);
    const std::string& Typed() const { return typed_; }
    TBitmap32 Draw() const;
    platform::FormSpec Spec() const;
    // The line of a rank (0 ... 9): rank, name and score.
    static RFormRect RowRect(int32_t rank);

private:
    RScoreTable table_;
    int32_t new_rank_;
    const TBitmap32* background_;
    std::string typed_;
};

// Inserts the candidate with an empty name, shows the table and lets the player type
// the name of the new entry (headless: the table goes to standard error and the name
// stays empty), then stores it. `background`: the picture of the settings' background
// resource, null when it has none.
void ShowScores(int32_t candidate, const TBitmap32* background);
// The table as the window lists it: the caption, then one line per rank, then the
// closing hint.
std::string ScoreTableText(const RScoreTable& table);

}  // namespace quillon
