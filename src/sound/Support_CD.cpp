/*
 * Drives the CD player with MCI text commands and reads numbers and states out of the text
 * replies. Most methods open the device and check for a disc before doing anything else. The time
 * format is state of the device shared by all of them, so each method sets the format it needs,
 * and those that switch to milliseconds go back to tmsf before returning.
 */
#include "sound/Support_CD.h"

namespace quillon {

namespace {
// The buffers replies are read into, their terminating zero included.
constexpr size_t kCdReplyBuffer = 20;
constexpr size_t kCommandReplyBuffer = 255;

// Leaves room for the terminating zero: a buffer of 20 keeps at most 19 characters.
std::string Cut(std::string reply, size_t buffer) {
    if (reply.size() > buffer - 1) reply.resize(buffer - 1);
    return reply;
}

constexpr std::string_view kTimeTmsf = "set cdaudio time format tmsf wait";
constexpr std::string_view kTimeMilliseconds = "set cdaudio time format milliseconds wait";
}  // namespace

// Other characters are skipped and do not end the number, so "12:34" reads as 1234 and callers cut
// out a single field first. A reply without digits gives 0.
double ReplyNumber(std::string_view reply) {
    double number = 0;
    for (char c : reply) {
        if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    }
    return number;
}

std::string CdAudio::Send(std::string_view command) { return Cut(mci_.Send(command), kCdReplyBuffer); }

void CdAudio::Open() { Send("open cdaudio"); }

bool CdAudio::DiscPresent() { return Send("status cdaudio media present") == "true"; }

bool CdAudio::OpenAndCheck() {
    Open();
    return DiscPresent();
}

void CdAudio::Init() {
    Send("close cdaudio");
    Open();
}

bool CdAudio::Present() { return OpenAndCheck(); }

double CdAudio::Number() { return OpenAndCheck() ? ReplyNumber(Send("status cdaudio number of tracks")) : 0; }

bool CdAudio::Playing() { return OpenAndCheck() && Send("status cdaudio mode") == "playing"; }

bool CdAudio::Paused() {
    if (!OpenAndCheck()) return false;
    // A stopped disc counts as paused too. The mode is asked for a second time only when the first
    // reply is not "paused".
    return Send("status cdaudio mode") == "paused" || Send("status cdaudio mode") == "stopped";
}

double CdAudio::Track() {
    Open();
    Send(kTimeTmsf);
    if (!DiscPresent()) return 0;
    // In tmsf the reply starts with the track: "03:02:15:10" gives 3.
    return ReplyNumber(Send("status cdaudio position").substr(0, 2));
}

double CdAudio::Length() {
    Open();
    Send("set cdaudio time format ms wait");
    double length = 0;
    if (DiscPresent()) length = ReplyNumber(Send("status cdaudio length wait"));
    Send(kTimeTmsf);
    return length;
}

double CdAudio::TrackLength(int64_t track) {
    Open();
    // Number is 0 without a disc, so every track is refused then, before the time format is
    // touched.
    if (track < 1 || double(track) > Number()) return 0;
    Send(kTimeMilliseconds);
    double length = 0;
    if (DiscPresent()) {
        length = ReplyNumber(Send("status cdaudio length track " + std::to_string(track)));
    }
    Send(kTimeTmsf);
    return length;
}

double CdAudio::Position() {
    Open();
    Send(kTimeMilliseconds);
    double position = 0;
    if (DiscPresent()) position = ReplyNumber(Send("status cdaudio position"));
    Send(kTimeTmsf);
    return position;
}

double CdAudio::TrackPosition() {
    Open();
    Send(kTimeTmsf);
    if (!DiscPresent()) return 0;
    // tt:mm:ss:ff; characters 4-5 are the minutes, 7-8 the seconds.
    const std::string reply = Send("status cdaudio position");
    // A short or empty reply gives 0 for the part, where substr would throw for a start past the
    // end. "03:02:15:10" gives 2 * 60000 + 15 * 1000 = 135000; the frames are dropped.
    const auto part = [&](size_t at) { return at < reply.size() ? ReplyNumber(reply.substr(at, 2)) : 0.0; };
    return part(3) * 60000 + part(6) * 1000;
}

void CdAudio::Play(int64_t first, int64_t last) {
    if (!OpenAndCheck()) return;
    Send(kTimeTmsf);
    if (last < first) return;
    if (first < 1) first = 1;
    // The end position is the start of a track, so the one after the last is named: tracks 2 to 4
    // of ten become "from 2 to 5". When last is the final track or beyond, no end is given and the
    // disc plays out.
    if (double(last) < Number()) {
        Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
    } else {
        Send("play cdaudio from " + std::to_string(first));
    }
}

void CdAudio::Stop() {
    if (OpenAndCheck()) Send("stop cdaudio");
}

void CdAudio::Pause() {
    if (OpenAndCheck()) Send("pause cdaudio");
}

void CdAudio::Resume() {
    if (OpenAndCheck()) Send("play cdaudio");
}

void CdAudio::SetPosition(int64_t ms) {
    if (!OpenAndCheck()) return;
    Send(kTimeMilliseconds);
    // Seeking alone would halt a playing disc, so playback is restarted from the new position;
    // otherwise the disc only moves there.
    Send((Playing() ? "play cdaudio from " : "seek cdaudio to ") + std::to_string(ms));
    Send("set cdaudio time format tmsf");
}

void CdAudio::SetTrackPosition(int64_t ms) {
    if (!OpenAndCheck()) return;
    const double track = Track();
    if (track < 1) return;
    // In track 3, 135000 ms becomes "3:2:15"; what is left below a second is dropped.
    const std::string position = std::to_string(int64_t(track)) + ":" + std::to_string(ms / 60000) + ":" +
                                 std::to_string(ms % 60000 / 1000);
    Send(kTimeTmsf);
    Send((Playing() ? "play cdaudio from " : "seek cdaudio to ") + position);
    Send("set cdaudio time format tmsf");
}

// The disc is not checked for here, so the door also opens on an empty drive.
void CdAudio::OpenDoor() {
    Open();
    Send("set cdaudio door open");
}

void CdAudio::CloseDoor() {
    Open();
    Send("set cdaudio door closed");
}

// Sends the command as given, bypassing CdAudio::Send, so replies may be up to 254 characters
// long.
std::string MciCommand(platform::Mci& mci, std::string_view command) {
    return Cut(mci.Send(command), kCommandReplyBuffer);
}

}  // namespace quillon
