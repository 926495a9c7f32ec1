// CD audio: the command logic of the CD functions over MCI command strings. Every
// function opens the CD device itself (alias "cdaudio"), so nothing needs setting up,
// and the program keeps no CD state: the device keeps its own time format and play state.
// MCI errors are not reported: a failed command's empty reply reads as no disc, 0 or an
// empty string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform_Mci.h"

namespace quillon {

// The number made of a reply's decimal digits in order ("1:05" is 105); 0 without any.
double ReplyNumber(std::string_view reply);

class CdAudio {
public:
    explicit CdAudio(platform::Mci& mci) : mci_(mci) {}

    void Init();
    bool Present();
    double Number();  // tracks on the disc
    bool Playing();
    bool Paused();  // also when stopped
    double Track();
    double Length();  // milliseconds
    double TrackLength(int64_t track);
    double Position();       // milliseconds from the start of the disc
    double TrackPosition();  // milliseconds from the start of the track
    void Play(int64_t first, int64_t last);
    void Stop();
    void Pause();
    void Resume();
    void SetPosition(int64_t ms);
    void SetTrackPosition(int64_t ms);
    void OpenDoor();
    void CloseDoor();

private:
    // A command whose reply is read into the CD functions' 20-character buffer.
    std::string Send(std::string_view command);
    // "open cdaudio", whose reply is ignored.
    void Open();
    // Whether a disc is in the drive: "status cdaudio media present" answers "true".
    bool DiscPresent();
    bool OpenAndCheck();

    platform::Mci& mci_;
};

// MCI_command: sends any command string; its reply, read into a 255-character buffer.
std::string MciCommand(platform::Mci& mci, std::string_view command);

}  // namespace quillon
