/*
 * Answers each MCI command with an empty reply from one shared, stateless object.
 */
#include "platform/Platform_Mci.h"

namespace quillon::platform {

namespace {
class NoDrive final : public Mci {
public:
    std::string Send(std::string_view) override { return {}; }
};
}  // namespace

Mci& NoDriveMci() {
    static NoDrive mci;
    return mci;
}

}  // namespace quillon::platform
