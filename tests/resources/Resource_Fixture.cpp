/*
 * Collects the messages that loaders show: a LoadMessages object installs a sink that appends to
 * one static list, cleared by each new object, so two must not overlap.
 */
#include "resources/Resource_Fixture.h"

#include "resources/Resource_List.h"

namespace quillon::testing {

namespace {
std::vector<std::string>& Captured() {
    static std::vector<std::string> messages;
    return messages;
}
void Capture(std::string_view message) { Captured().emplace_back(message); }
}  // namespace

LoadMessages::LoadMessages() {
    Captured().clear();
    SetLoadMessageSink(Capture);
}

LoadMessages::~LoadMessages() { SetLoadMessageSink(nullptr); }

const std::vector<std::string>& LoadMessages::messages() const { return Captured(); }

}  // namespace quillon::testing
