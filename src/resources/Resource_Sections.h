// Every reader of the resource sections of the game file, in one place for the
// start-up walk that calls them in file order:
// LoadExtensionSection, LoadTriggerSection, LoadConstantSection, LoadSoundSection,
// LoadSpriteSection, LoadBackgroundSection, LoadPathSection, LoadScriptSection,
// LoadFontSection, LoadTimeLineSection, LoadObjectSection, LoadRoomSection,
// LoadIncludedFileSection, LoadGameInformation, LoadLibraryInitCode, LoadRoomOrder.
// Each returns false on a bad section or record version and lets StreamError from
// truncated or corrupt data propagate.
#pragma once

#include "resources/Background_Main.h"
#include "resources/Constant_Main.h"
#include "resources/Extension_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "resources/Trigger_Main.h"
#include "runner/DataNew_Class.h"
#include "runner/Help_Main.h"
