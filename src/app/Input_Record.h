// Recorded and replayed input (--record FILE, --replay FILE).
//
// A recording is a text file: the line "quillon-input 1", then one line per entry in
// the order the game saw them:
//   seed STEP VALUE                     the random seed a game start drew
//   STEP POINT KIND A B C D NAME        an input event
// STEP counts the steps begun, POINT is 0 between steps and n for the n-th time a
// script processed messages within the step; KIND is a name from kEventKinds; NAME is a
// joystick's name in hexadecimal, "-" when there is none. Replay feeds the events back
// at the same places and the seeds at the same game starts, so the game takes the
// same course. The README describes the format for users.
#pragma once

#include <string>

namespace quillon {

inline constexpr char kRecordingHeader[] = "quillon-input 1";

// Opens the file and records from now on; false with the reason in `error`.
bool StartRecording(const std::string& fileName, std::string& error);
// Reads a whole recording and feeds it from now on, instead of the devices; false with
// the reason in `error` for a missing, foreign or damaged file.
bool StartReplay(const std::string& fileName, std::string& error);
// Ends recording or replay: the file is closed and the devices speak again.
void StopInputRecording();

// At every game start, after the seed was drawn: records it, or replaces it by the
// recorded one. Nothing when neither records nor replays.
void RecordOrReplaySeed();

}  // namespace quillon
