// MCI command strings: the command interface through which games drive CD audio and
// send commands of their own.
//
// Linux has no MCI device, so the one implementation, in both backends, is a system
// without a CD drive: every command fails, and a failed command has an empty reply.
// The command logic above this layer takes an Mci, so tests hand it a drive of their
// own.
#pragma once

#include <string>
#include <string_view>

namespace quillon::platform {

class Mci {
public:
    virtual ~Mci() = default;
    // Sends one command string; its reply, empty when the command failed or has none.
    virtual std::string Send(std::string_view command) = 0;
};

// The MCI of a system without a drive: no command succeeds.
Mci& NoDriveMci();

}  // namespace quillon::platform
