/*
 * Reads and compiles the action list of an event, and turns an event's type and number into
 * readable text. Read and Compile take the actions in stored order and stop at the first failure.
 * EventName picks the wording by type and passes the number to KeyName, MouseName, OtherName or
 * the object and trigger lists, so one number means different things under different types.
 */
#include "resources/Event_Class.h"

#include <array>

#include "resources/Object_Main.h"
#include "resources/Resource_List.h"
#include "resources/Trigger_Main.h"
#include "support/Support_Stream.h"

namespace quillon {

bool CEvent::Read(CStream& stream, const CFunctionBinder& binder) {
    actions.clear();
    // The list is already cleared, so an event of another version has no actions and does not fail
    // the enclosing load.
    if (stream.ReadInteger() != kEventRecordVersion) return true;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    // The actions are created first and filled in place. When one fails, the vector keeps its full
    // length, with the later actions unread.
    actions.resize(size_t(count));
    for (CAction& action : actions) {
        if (!action.Read(stream, binder)) return false;
    }
    return true;
}

namespace {

// Names a key code for the keyboard, key press and key release events. The switch takes the
// special keys; the ranges after it are computed from the code.
std::string KeyName(int32_t key) {
    switch (key) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 32: return "<Space>";
        case 33: return "<Page Up>";
        case 34: return "<Page Down>";
        case 35: return "<End>";
        case 36: return "<Home>";
        case 37: return "<Left>";
        case 38: return "<Up>";
        case 39: return "<Right>";
        case 40: return "<Down>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    // Digits and capital letters use their ASCII codes, so 48 gives "0-key" and 65 gives "A-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return std::string(1, char(key)) + "-key";
    // Code 96 is keypad 0, so 101 gives "Keypad 5".
    if (key >= 96 && key <= 105) return "Keypad " + std::to_string(key - 96);
    // Code 112 is F1, so 123 gives "F12".
    if (key >= 112 && key <= 123) return std::string("F").append(std::to_string(key - 111));
    return "<unknown>";
}

std::string MouseName(int32_t number) {
    static const std::array<const char*, 12> basic = {
        "Left Button",   "Right Button",   "Middle Button",   "No Button",   "Left Pressed", "Right Pressed",
        "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave"};
    static const std::array<const char*, 4> directions = {"Left", "Right", "Up", "Down"};
    static const std::array<const char*, 9> global = {
        "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    if (number >= 0 && number <= 11) return basic[size_t(number)];
    for (int32_t stick = 1; stick <= 2; ++stick) {
        // Stick 1 has its directions at 16..19 and its buttons at 21..28, stick 2 at 31..34 and
        // 36..43. The numbers between, 20 and 35, match neither test and end as "<unknown>".
        const int32_t base = stick == 1 ? 16 : 31;  // directions at base.., buttons at base + 5..
        const std::string joystick = "Joystick " + std::to_string(stick) + " ";
        if (number >= base && number < base + 4) return joystick + directions[size_t(number - base)];
        // Buttons count from 1: 21 - 16 - 4 gives "Joystick 1 Button 1", and 43 - 31 - 4 gives
        // "Joystick 2 Button 8".
        if (number >= base + 5 && number < base + 13) return joystick + "Button " + std::to_string(number - base - 4);
    }
    if (number >= 50 && number <= 58) return global[size_t(number - 50)];
    if (number == 60) return "Mouse Wheel Up";
    if (number == 61) return "Mouse Wheel Down";
    return "<unknown>";
}

std::string OtherName(int32_t number) {
    static const std::array<const char*, 10> basic = {
        "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
        "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
    if (number >= 0 && number <= 9) return basic[size_t(number)];
    // User events count from 0, so 10 gives "User Defined 0" and 25 gives "User Defined 15".
    if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
    if (number == 30) return "Close Button";
    // Views count from 0 as well: 47 gives "Outside View 7", and 50 below gives "Boundary View 0".
    if (number >= 40 && number <= 47) return "Outside View " + std::to_string(number - 40);
    if (number >= 50 && number <= 57) return "Boundary View " + std::to_string(number - 50);
    return "<unknown>";
}

}  // namespace

std::string EventName(int32_t type, int32_t number) {
    switch (type) {
        case 0: return "Create Event";
        case 1: return "Destroy Event";
        case 2: return "Alarm Event for alarm " + std::to_string(number);
        case 3: {
            // The word goes in front of " Step Event": 1 gives "Begin Step Event", and a number
            // outside 0..2 gives "<unknown> Step Event".
            const char* word = number == 0 ? "" : number == 1 ? "Begin" : number == 2 ? "End" : "<unknown>";
            return std::string(word) + " Step Event";
        }
        // For a collision the number is the index of the other object in the object list.
        case 4: return "Collision Event with object " + Objects().GetName(number);
        case 5: return "Keyboard Event for " + KeyName(number) + " Key";
        case 6: return "Mouse Event for " + MouseName(number);
        case 7: return "Other Event: " + OtherName(number);
        case 8: return "Draw Event";
        case 9: return "Key Press Event for " + KeyName(number) + " Key";
        case 10: return "Key Release Event for " + KeyName(number) + " Key";
        case 11: return "Trigger Event: " + TriggerName(number);
        default: return "<Unknown Event>";
    }
}

// Actions after a failing one stay uncompiled; an event without actions succeeds.
bool CEvent::Compile() {
    for (CAction& action : actions) {
        if (!action.Compile()) return false;
    }
    return true;
}

}  // namespace quillon
