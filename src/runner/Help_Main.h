// The game information the game file carries (the "help" section): the settings of its
// window and the rich text it shows, in a window of its own or inside the game window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform_Renderer.h"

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
    std::string text;  // a rich-text document, or plain text
};

RGameInformation& GameInformation();

// Version 800, then one compressed block with the settings and the text. The text is
// cleared first; false for another version.
bool LoadGameInformation(CStream& stream);

// Replaces the text by the file's content (rich text or plain text); false, leaving the
// text as it was, when the file does not exist or cannot be read.
bool LoadGameInformationFile(const std::string& file);

// The window's client area on a screen of that size: width and height limited to the
// screen, a negative left or top replaced by the one that centres the window.
platform::WindowRect GameInformationRect(const RGameInformation& info, int32_t screenWidth, int32_t screenHeight);

// Shows the information: inside the game window (until Escape or the window's close
// request), or in its own window, modal when the game pauses for it. Headless it prints
// one line to standard error and returns as if closed.
void ShowGameInformation();
bool IsShowingInGameWindow();
// Lets an information window shown without pausing the game run on. Called every step.
void UpdateGameInformation();
// Closes the window.
void CloseGameInformation();

}  // namespace quillon
