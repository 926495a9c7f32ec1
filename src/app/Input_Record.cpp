/*
 * Writes the input and random seeds of a running game to a text file, or reads such a file and
 * feeds it back. The one Recording behind Active() is shared by both uses: StartRecording gives it
 * an open file and installs a recorder, while StartReplay fills its entries and seeds and installs
 * ReplaySource. Events then pass through those two hooks, and seeds through RecordOrReplaySeed at
 * game starts. StopInputRecording removes the hooks and empties the state.
 */
#include "app/Input_Record.h"

#include <charconv>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "library/Function_Math.h"
#include "runtime/IO_Main.h"

namespace quillon {

namespace {

using platform::InputEvent;
using Kind = InputEvent::Kind;

// These names are part of the file format and serve both directions, so renaming one makes
// existing recordings unreadable. A new Kind needs a row here: without it KindName writes "?",
// which ParseEvent refuses.
constexpr std::pair<Kind, const char*> kEventKinds[] = {
    {Kind::KeyDown, "key_down"},     {Kind::KeyUp, "key_up"},           {Kind::Char, "char"},
    {Kind::ButtonDown, "button_down"}, {Kind::ButtonUp, "button_up"},   {Kind::WheelUp, "wheel_up"},
    {Kind::WheelDown, "wheel_down"}, {Kind::Close, "close"},            {Kind::Focus, "focus"},
    {Kind::JoyAdded, "joy_added"},   {Kind::JoyRemoved, "joy_removed"}, {Kind::JoyAxis, "joy_axis"},
    {Kind::JoyButton, "joy_button"}, {Kind::JoyHat, "joy_hat"},         {Kind::MouseMove, "mouse_move"},
};

// A joystick name is at most 32 characters; more in a file means it is damaged.
constexpr size_t kNameLimit = 32;

const char* KindName(Kind kind) {
    for (const auto& [k, name] : kEventKinds) {
        if (k == kind) return name;
    }
    return "?";
}

// Two digits per byte keep spaces in a name from splitting the line: "Pad" becomes 506164. An
// empty name needs the "-", or the line would have seven tokens instead of eight.
std::string Hex(const std::string& text) {
    if (text.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& text) {
    text.clear();
    if (hex == "-") return true;
    if (hex.size() % 2 != 0 || hex.size() / 2 > kNameLimit) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        // The end check refuses a pair such as "4g", where the conversion stops after one digit.
        const auto [end, status] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (status != std::errc() || end != hex.data() + i + 2) return false;
        text += char(value);
    }
    return true;
}

// Accepts a token only if all of it is a number that fits T, so "12x" fails, and so does
// 4294967296 for a 32-bit seed.
template <typename T>
bool Number(const std::string& token, T& value) {
    const auto [end, status] = std::from_chars(token.data(), token.data() + token.size(), value);
    return status == std::errc() && end == token.data() + token.size();
}

struct Entry {
    int64_t step = 0;
    int32_t point = 0;
    InputEvent event;
};

// Either `out` is set or the replay fields are in use, not both. `next` is the index of the first
// entry not yet handed out.
struct Recording {
    std::unique_ptr<std::ofstream> out;  // recording
    std::vector<Entry> entries;          // replaying
    size_t next = 0;
    std::deque<uint32_t> seeds;
};

Recording& Active() {
    static Recording recording;
    return recording;
}

// Needs an open recording, since `out` is used unchecked. Flushing after each line keeps what was
// written so far if the game ends abruptly.
void Write(const std::string& line) {
    std::ofstream& out = *Active().out;
    out << line << '\n';
    out.flush();
}

// One event line, split into its tokens; false when it is not one.
bool ParseEvent(const std::vector<std::string>& tokens, Entry& entry) {
    if (tokens.size() != 8 || !Number(tokens[0], entry.step) || !Number(tokens[1], entry.point)) return false;
    bool known = false;
    for (const auto& [kind, name] : kEventKinds) {
        if (tokens[2] == name) {
            entry.event.kind = kind;
            known = true;
        }
    }
    InputEvent& e = entry.event;
    return known && entry.step >= 0 && entry.point >= 0 && Number(tokens[3], e.a) && Number(tokens[4], e.b) &&
           Number(tokens[5], e.c) && Number(tokens[6], e.d) && FromHex(tokens[7], e.name);
}

// Appends the events due at this place and returns whether more remain for the same step. With
// entries at 5/0, 5/1 and 6/0 (step/point), a call for 5/0 hands out the first and returns true; a
// call for 5/1 hands out the second and returns false. Entries left from an earlier step are
// handed out at once, whatever their point.
bool ReplaySource(int64_t step, int32_t point, std::vector<InputEvent>& events) {
    Recording& r = Active();
    while (r.next < r.entries.size()) {
        const Entry& entry = r.entries[r.next];
        if (entry.step > step || (entry.step == step && entry.point != point)) break;
        events.push_back(entry.event);
        ++r.next;
    }
    return r.next < r.entries.size() && r.entries[r.next].step == step;
}

}  // namespace

bool StartRecording(const std::string& fileName, std::string& error) {
    auto out = std::make_unique<std::ofstream>(fileName, std::ios::binary | std::ios::trunc);
    if (!*out) {
        error = "cannot write the input recording " + fileName;
        return false;
    }
    // Reached only once the new file is open, so a failed start leaves the current state as it
    // was.
    Active() = Recording{};
    Active().out = std::move(out);
    Write(kRecordingHeader);
    SetInputRecorder([](int64_t step, int32_t point, const InputEvent& e) {
        std::ostringstream line;
        line << step << ' ' << point << ' ' << KindName(e.kind) << ' ' << e.a << ' ' << e.b << ' ' << e.c << ' '
             << e.d << ' ' << Hex(e.name);
        Write(line.str());
    });
    return true;
}

bool StartReplay(const std::string& fileName, std::string& error) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = "cannot read the input recording " + fileName;
        return false;
    }
    const std::string where = "the input recording " + fileName;
    std::string line;
    if (!std::getline(in, line) || line != kRecordingHeader) {
        error = line.rfind("quillon-input ", 0) == 0 ? where + " has another version (" + line + ")"
                                                      : where + " is not an input recording";
        return false;
    }
    // Filled locally and moved into Active() at the end, so a damaged file changes nothing.
    Recording recording;
    int64_t lastStep = 0;
    for (int64_t number = 2; std::getline(in, line); ++number) {
        std::istringstream split(line);
        std::vector<std::string> tokens;
        for (std::string token; split >> token;) tokens.push_back(token);
        const std::string damaged = where + " is damaged at line " + std::to_string(number);
        if (!tokens.empty() && tokens[0] == "seed") {
            int64_t step = 0;
            uint32_t seed = 0;
            if (tokens.size() != 3 || !Number(tokens[1], step) || !Number(tokens[2], seed)) {
                error = damaged;
                return false;
            }
            // The step is checked but not kept: seeds are used up in file order, one per game
            // start.
            recording.seeds.push_back(seed);
            continue;
        }
        Entry entry;
        // Entries follow the game's course, so their steps never go back.
        if (!ParseEvent(tokens, entry) || entry.step < lastStep) {
            error = damaged;
            return false;
        }
        lastStep = entry.step;
        recording.entries.push_back(std::move(entry));
    }
    Active() = std::move(recording);
    SetInputSource(ReplaySource);
    return true;
}

void StopInputRecording() {
    // The hooks go first, because the recorder writes through `out`, which is null once the state
    // is emptied.
    SetInputSource(nullptr);
    SetInputRecorder(nullptr);
    Active() = Recording{};
}

void RecordOrReplaySeed() {
    Recording& r = Active();
    if (r.out) {
        Write("seed " + std::to_string(InputState().step) + " " + std::to_string(RandomGetSeed()));
    } else if (!r.seeds.empty()) {
        // Once the recorded seeds have run out, a further game start keeps the seed it drew.
        RandomSetSeed(r.seeds.front());
        r.seeds.pop_front();
    }
}

}  // namespace quillon
