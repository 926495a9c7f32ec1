#include "runner/Help_Main.h"

#include <memory>

#include "support/Support_Stream.h"

namespace quillon {

RGameInformation& GameInformation() {
    static RGameInformation information;
    return information;
}

bool LoadGameInformation(CStream& stream) {
    RGameInformation& info = GameInformation();
    info.text.clear();
    if (stream.ReadInteger() != kGameInformationVersion) return false;
    std::unique_ptr<CStream> block = stream.ReadCompressed();
    info.background_colour = block->ReadInteger();
    info.show_in_game_window = block->ReadBoolean();
    info.caption = block->ReadString();
    info.left = block->ReadInteger();
    info.top = block->ReadInteger();
    info.width = block->ReadInteger();
    info.height = block->ReadInteger();
    info.show_border = block->ReadBoolean();
    info.sizeable = block->ReadBoolean();
    info.stay_on_top = block->ReadBoolean();
    info.pause_game = block->ReadBoolean();
    std::unique_ptr<CStream> text = block->ReadBlock();
    info.text.assign(text->Bytes().begin(), text->Bytes().end());
    return true;
}

}  // namespace quillon
