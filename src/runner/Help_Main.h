// The game information the game file carries (the "help" section): the settings of its
// window and the rich text it shows.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class CStream;

inline constexpr int32_t kGameInformationVersion = 800;

struct RGameInformation {
    int32_t background_colour = 14811135;  // the info-tip colour until a game sets one
    bool show_in_game_window = false;
    std::string caption = "Game Information";
    int32_t left = -1, top = -1;  // negative: centred on the screen
    int32_t width = 600, height = 400;
    bool show_border = true;
    bool sizeable = true;
    bool stay_on_top = false;
    bool pause_game = true;
    std::string text;  // a rich-text document
};

RGameInformation& GameInformation();

// Version 800, then one compressed block with the settings and the text. The text is
// cleared first; false for another version.
bool LoadGameInformation(CStream& stream);

}  // namespace quillon
