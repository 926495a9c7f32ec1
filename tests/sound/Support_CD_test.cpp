// CD audio: the command strings each CD function sends, against a drive of the test's own
// that answers like a real one, and the answers on Linux, which has no drive.
#include "sound/Support_CD.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "library/Builtin_Call.h"

namespace quillon {
namespace {

// A drive holding a disc (or not) that answers the status commands and records every
// command string. `modes` answers "status cdaudio mode" in turn, the last one repeating.
class FakeDrive final : public platform::Mci {
public:
    bool present = true;
    std::string tracks = "12";
    std::vector<std::string> modes = {"stopped"};
    // Track 2, 1 minute, 5 seconds, 0 frames. The same text is returned whatever time format was
    // set, so a case that wants milliseconds replaces it.
    std::string position = "02:01:05:00";
    std::string length = "3600000";
    std::vector<std::string> sent;

    std::string Send(std::string_view command) override {
        // Recorded before answering, whether the command is known or not, so a case sees the exact
        // order and any command it did not expect.
        sent.emplace_back(command);
        if (command == "status cdaudio media present") return present ? "true" : "false";
        if (command == "status cdaudio number of tracks") return tracks;
        if (command == "status cdaudio mode") {
            const std::string mode = modes.front();
            // The last entry stays, so a single "playing" answers every question. The list must
            // start with at least one entry, because the answer is taken from its front.
            if (modes.size() > 1) modes.erase(modes.begin());
            return mode;
        }
        if (command == "status cdaudio position") return position;
        if (command.starts_with("status cdaudio length")) return length;
        return "";
    }
};

using Commands = std::vector<std::string>;
// Sent strings are compared exactly, so the variants with "ms" or without "wait" are spelled out
// in the cases that expect them.
const std::string kOpen = "open cdaudio", kPresent = "status cdaudio media present",
                  kTracks = "status cdaudio number of tracks", kMode = "status cdaudio mode",
                  kPosition = "status cdaudio position", kTmsf = "set cdaudio time format tmsf wait",
                  kMs = "set cdaudio time format milliseconds wait";

// One call on a new drive: its result and every command it sends, in order. An empty `disc` keeps
// the drive's defaults, a stopped disc with 12 tracks.
struct Case {
    const char* name;
    std::function<void(FakeDrive&)> disc;  // sets the drive up
    std::function<double(CdAudio&)> call;
    double result;
    Commands commands;
};

// Each case gets its own drive and CdAudio, so nothing carries over. The lists hold only what the
// call sends, so constructing a CdAudio must send nothing. A mismatch is reported by name and the
// next case still runs.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        FakeDrive drive;
        if (c.disc) c.disc(drive);
        CdAudio cd(drive);
        EXPECT_EQ(c.call(cd), c.result) << c.name;
        EXPECT_EQ(drive.sent, c.commands) << c.name;
    }
}

const auto kNoDisc = [](FakeDrive& d) { d.present = false; };
const auto kPlaying = [](FakeDrive& d) { d.modes = {"playing"}; };

// Apart from Init, a call opens the device first, and without a disc the answer is 0. Position
// switches to milliseconds before asking for the disc, so it must switch back to tmsf even when
// there is none.
TEST(CdAudio, QuestionsAndNumbers) {
    // Paused asks for the mode again when the first answer is not paused, to see whether the disc
    // is stopped. TrackPosition turns 1 minute 5 seconds into 65000; the cut reply 02:3 reads as 3
    // minutes, 180000. In TrackLength, the second open and the questions after it are the sequence
    // Number sends; track 13 then fails against 12, while track 0 is refused without asking.
    Check({
        {"init closes and opens", nullptr, [](CdAudio& cd) { cd.Init(); return 0.0; }, 0, {"close cdaudio", kOpen}},
        {"present", nullptr, [](CdAudio& cd) { return double(cd.Present()); }, 1, {kOpen, kPresent}},
        {"no disc", kNoDisc, [](CdAudio& cd) { return double(cd.Present()); }, 0, {kOpen, kPresent}},
        {"number of tracks", nullptr, [](CdAudio& cd) { return cd.Number(); }, 12, {kOpen, kPresent, kTracks}},
        {"no tracks without a disc", kNoDisc, [](CdAudio& cd) { return cd.Number(); }, 0, {kOpen, kPresent}},
        {"playing", kPlaying, [](CdAudio& cd) { return double(cd.Playing()); }, 1, {kOpen, kPresent, kMode}},
        {"paused, asked once", [](FakeDrive& d) { d.modes = {"paused"}; },
         [](CdAudio& cd) { return double(cd.Paused()); }, 1, {kOpen, kPresent, kMode}},
        {"a stopped disc counts as paused, asked twice", nullptr, [](CdAudio& cd) { return double(cd.Paused()); }, 1,
         {kOpen, kPresent, kMode, kMode}},
        {"a playing disc is not paused", kPlaying, [](CdAudio& cd) { return double(cd.Paused()); }, 0,
         {kOpen, kPresent, kMode, kMode}},
        {"track from the position's first two characters", nullptr, [](CdAudio& cd) { return cd.Track(); }, 2,
         {kOpen, kTmsf, kPresent, kPosition}},
        {"track position at track 2, 1:05", nullptr, [](CdAudio& cd) { return cd.TrackPosition(); }, 65000,
         {kOpen, kTmsf, kPresent, kPosition}},
        {"track position of a short reply", [](FakeDrive& d) { d.position = "02:3"; },
         [](CdAudio& cd) { return cd.TrackPosition(); }, 180000, {kOpen, kTmsf, kPresent, kPosition}},
        {"length in milliseconds", nullptr, [](CdAudio& cd) { return cd.Length(); }, 3600000,
         {kOpen, "set cdaudio time format ms wait", kPresent, "status cdaudio length wait", kTmsf}},
        {"position in milliseconds", [](FakeDrive& d) { d.position = "123456"; },
         [](CdAudio& cd) { return cd.Position(); }, 123456, {kOpen, kMs, kPresent, kPosition, kTmsf}},
        {"position without a disc", kNoDisc, [](CdAudio& cd) { return cd.Position(); }, 0,
         {kOpen, kMs, kPresent, kTmsf}},
        {"length of track 3", [](FakeDrive& d) { d.length = "245000"; },
         [](CdAudio& cd) { return cd.TrackLength(3); }, 245000,
         {kOpen, kOpen, kPresent, kTracks, kMs, kPresent, "status cdaudio length track 3", kTmsf}},
        {"no track 13 on 12", nullptr, [](CdAudio& cd) { return cd.TrackLength(13); }, 0,
         {kOpen, kOpen, kPresent, kTracks}},
        {"no track 0", nullptr, [](CdAudio& cd) { return cd.TrackLength(0); }, 0, {kOpen}},
    });
}

TEST(CdAudio, PlayingAndMoving) {
    // Turns an action without a result into a call that answers 0, as a Case needs. `f` is
    // captured by value because the wrapper outlives this call.
    const auto act = [](std::function<void(CdAudio&)> f) {
        return [f](CdAudio& cd) {
            f(cd);
            return 0.0;
        };
    };
    // Play raises the first track to 1 and leaves out the end when the last track reaches the end
    // of the disc. Otherwise the end is the start of the following track, so 2 to 5 is sent as
    // from 2 to 6. SetPosition asks for the mode, then plays from the new place if the disc was
    // playing and only seeks if it was stopped. 125000 ms on track 2 is 2 minutes 5 seconds, sent
    // as 2:2:5; when the position names track 0, nothing is moved.
    Check({
        {"play 3 to 2 plays nothing", nullptr, act([](CdAudio& cd) { cd.Play(3, 2); }), 0, {kOpen, kPresent, kTmsf}},
        {"play 0 to 99 on 12 tracks plays from track 1 to the end", nullptr, act([](CdAudio& cd) { cd.Play(0, 99); }),
         0, {kOpen, kPresent, kTmsf, kOpen, kPresent, kTracks, "play cdaudio from 1"}},
        {"play 2 to 5 ends where track 6 begins", nullptr, act([](CdAudio& cd) { cd.Play(2, 5); }), 0,
         {kOpen, kPresent, kTmsf, kOpen, kPresent, kTracks, "play cdaudio from 2 to 6"}},
        {"play up to the last track", nullptr, act([](CdAudio& cd) { cd.Play(4, 12); }), 0,
         {kOpen, kPresent, kTmsf, kOpen, kPresent, kTracks, "play cdaudio from 4"}},
        {"play without a disc", kNoDisc, act([](CdAudio& cd) { cd.Play(1, 2); }), 0, {kOpen, kPresent}},
        {"stop", nullptr, act([](CdAudio& cd) { cd.Stop(); }), 0, {kOpen, kPresent, "stop cdaudio"}},
        {"pause", nullptr, act([](CdAudio& cd) { cd.Pause(); }), 0, {kOpen, kPresent, "pause cdaudio"}},
        {"resume", nullptr, act([](CdAudio& cd) { cd.Resume(); }), 0, {kOpen, kPresent, "play cdaudio"}},
        {"stop without a disc", kNoDisc, act([](CdAudio& cd) { cd.Stop(); }), 0, {kOpen, kPresent}},
        {"set the position of a stopped disc", nullptr, act([](CdAudio& cd) { cd.SetPosition(5000); }), 0,
         {kOpen, kPresent, kMs, kOpen, kPresent, kMode, "seek cdaudio to 5000", "set cdaudio time format tmsf"}},
        {"set the position while playing", kPlaying, act([](CdAudio& cd) { cd.SetPosition(5000); }), 0,
         {kOpen, kPresent, kMs, kOpen, kPresent, kMode, "play cdaudio from 5000", "set cdaudio time format tmsf"}},
        {"set the track position while playing", kPlaying, act([](CdAudio& cd) { cd.SetTrackPosition(125000); }), 0,
         {kOpen, kPresent, kOpen, kTmsf, kPresent, kPosition, kTmsf, kOpen, kPresent, kMode, "play cdaudio from 2:2:5",
          "set cdaudio time format tmsf"}},
        {"set the track position before any track", [](FakeDrive& d) { d.position = "00:00:00:00"; },
         act([](CdAudio& cd) { cd.SetTrackPosition(1000); }), 0, {kOpen, kPresent, kOpen, kTmsf, kPresent, kPosition}},
        {"open the door, disc or not", kNoDisc, act([](CdAudio& cd) { cd.OpenDoor(); }), 0,
         {kOpen, "set cdaudio door open"}},
        {"close the door", nullptr, act([](CdAudio& cd) { cd.CloseDoor(); }), 0, {kOpen, "set cdaudio door closed"}},
    });
}

TEST(CdAudio, RepliesReadAsNumbersAndCutToTheirBuffers) {
    // Characters other than digits are skipped and the rest read as one number, so 1:05 is 105 and
    // a1b2c3 is 123; with no digits the answer is 0.
    for (auto [reply, number] : {std::pair{"", 0.0}, {"true", 0.0}, {"1:05", 105.0}, {"0012", 12.0}, {"a1b2c3", 123.0}}) {
        EXPECT_EQ(ReplyNumber(reply), number) << reply;
    }
    // A CD reply fills at most 19 characters of its buffer, a command's 254.
    FakeDrive drive;
    // 21 characters, of which the first 19 are 17 zeros and then 12. Read whole, the answer would
    // be 1234.
    drive.tracks = std::string(17, '0') + "1234";
    CdAudio cd(drive);
    EXPECT_EQ(cd.Number(), 12) << "the digits past the 19th are not read";
    class Echo final : public platform::Mci {
    public:
        std::string Send(std::string_view command) override { return std::string(command) + std::string(300, 'x'); }
    } echo;
    // 3 characters of the command and 251 of the padding make 254.
    EXPECT_EQ(MciCommand(echo, "abc"), "abc" + std::string(251, 'x'));
}

// On Linux there is no drive: every question is no, every number 0, and nothing fails.
TEST(CdAudio, TheFunctionsReportNoDisc) {
    for (const char* name : {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                             "cd_position", "cd_track_position", "cd_init", "cd_stop", "cd_pause", "cd_resume",
                             "cd_open_door", "cd_close_door"}) {
        EXPECT_EQ(test::Call(name).real(), 0) << name;
    }
    EXPECT_EQ(test::Call("cd_track_length", {1.0}).real(), 0);
    EXPECT_EQ(test::Call("cd_play", {1.0, 3.0}).real(), 0);
    EXPECT_EQ(test::Call("cd_set_position", {1000.0}).real(), 0);
    EXPECT_EQ(test::Call("cd_set_track_position", {1000.0}).real(), 0);
    // Without a drive the reply is still a string, an empty one, not the number 0.
    const RValue reply = test::Call("MCI_command", {test::Str("status cdaudio mode")});
    EXPECT_TRUE(reply.isString());
    EXPECT_EQ(reply.text(), "");
}

}  // namespace
}  // namespace quillon
